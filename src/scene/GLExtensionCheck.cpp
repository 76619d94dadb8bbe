#include "scene/GLExtensionCheck.h"

namespace dravik {

bool IsExtSupported(std::string_view name, std::string_view extensions) {
  if (name.empty() || name.find(' ') != std::string_view::npos) return false;
  for (std::size_t at = extensions.find(name); at != std::string_view::npos;
       at = extensions.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    // A word of its own: starts the string or follows a blank, and ends the string or a blank
    // follows. (Comparing with where the search resumed instead of the string's start would accept
    // the second half of a name written twice without a blank.)
    const bool starts = at == 0 || extensions[at - 1] == ' ';
    const bool ends = end == extensions.size() || extensions[end] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

TGLExtensionSupport CheckGLExtensions(std::string_view extensions) {
  TGLExtensionSupport support;
  bool* const flags[] = {&support.Multitexture, &support.TextureCompression,
                         &support.TextureCompressionS3TC};
  for (std::size_t i = 0; i < kRequiredGLExtensions.size(); ++i) {
    *flags[i] = IsExtSupported(kRequiredGLExtensions[i].Name, extensions);
    if (!*flags[i] && support.Message.empty())
      support.Message = std::string(kRequiredGLExtensions[i].Message);
  }
  return support;
}

}  // namespace dravik
