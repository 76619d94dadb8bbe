// The textures of the 3D view. Scene building names each texture by its texture-map container's
// Id; GL names come from glGenTextures (Qt keeps texture names of its own in the view's context),
// so the cache maps one to the other. It keeps what it uploaded, to upload it again into a new
// context, and a new document empties it.
#pragma once

#include <cstdint>
#include <map>

#include "app/gl/GLFunctions.h"
#include "scene/GLExtensionCheck.h"
#include "scenebuild/TextureUpload.h"

namespace dravik {

class TGLTextureCache {
 public:
  // Uploads into the texture of the upload's Name, which gets a GL name the first time. DXT
  // levels go up compressed where the context takes S3TC, else decoded to RGBA. A level whose
  // bytes fall short of its size is not uploaded.
  void Upload(TGL& gl, const TGLExtensionSupport& extensions, TTextureUpload upload);
  // Every waiting upload of a queue, which is empty afterwards.
  void UploadAll(TGL& gl, const TGLExtensionSupport& extensions, TTextureUploads& queue);

  // The GL name of a container Id's texture; 0 when it has none.
  GLuint Name(std::int32_t id) const;
  // Binds a container Id's texture to GL_TEXTURE_2D; false, binding nothing, when it has none.
  bool Bind(TGL& gl, std::int32_t id) const;
  std::size_t Count() const { return entries_.size(); }

  // A new document: every texture is deleted and forgotten.
  void Clear(TGL& gl);
  // The context went away and took the textures with it: the GL names are forgotten, the
  // uploads kept...
  void ContextLost();
  // ...and uploaded again into the new context.
  void Restore(TGL& gl, const TGLExtensionSupport& extensions);

 private:
  struct TEntry {
    GLuint Name = 0;
    TTextureUpload Upload;
  };
  void Send(TGL& gl, const TGLExtensionSupport& extensions, TEntry& entry);

  std::map<std::int32_t, TEntry> entries_;
};

}  // namespace dravik
