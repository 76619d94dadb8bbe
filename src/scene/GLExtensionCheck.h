// The OpenGL extensions the 3D view needs at start-up, checked against the extension string the
// context reports. The GL layer reads the string and resolves the entry points; what is looked for,
// in which order and what is said when one is missing is decided here, without a context.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace dravik {

// Whether the name occurs in the extension string as a whole word between blanks (or the string's
// ends). An empty name and a name holding a blank are never supported.
bool IsExtSupported(std::string_view name, std::string_view extensions);

struct TRequiredGLExtension {
  std::string_view Name;
  std::string_view Message;  // shown when it is missing
};
// In the order they are checked.
inline constexpr std::array<TRequiredGLExtension, 3> kRequiredGLExtensions = {{
    {"GL_ARB_multitexture", "Error loading GL_ARB_multitexture!"},
    {"GL_ARB_texture_compression", "Error loading GL_ARB_texture_compression!"},
    {"GL_EXT_texture_compression_s3tc", "Error loading GL_EXT_texture_compression_s3tc!"},
}};

struct TGLExtensionSupport {
  bool Multitexture = false;            // a second texture unit
  bool TextureCompression = false;      // compressed texture upload
  bool TextureCompressionS3TC = false;  // DXT1, DXT3 and DXT5 formats
  // The message of the first missing extension, the only one shown; empty when none is missing.
  std::string Message;
};
// The start-up check of LoadGLExtensions: each required extension in turn; the first one missing
// gives the message.
// Every flag is filled, so the view can do without what is missing.
TGLExtensionSupport CheckGLExtensions(std::string_view extensions);

}  // namespace dravik
