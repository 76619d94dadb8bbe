/*
 * Tests the two helpers that read an extension string of blank-separated names. IsExtSupported
 * looks for one name as a whole word of that string. CheckGLExtensions turns such a string into a
 * TGLExtensionSupport that holds a flag for each of three extensions and a message naming the
 * first one missing.
 */
#include <gtest/gtest.h>

#include "scene/GLExtensionCheck.h"

namespace dravik {
namespace {

TEST(IsExtSupported, MatchesWholeWordsOnly) {
  struct Case {
    const char* name;
    const char* extensions;
    bool found;
  };
  // A name matches only with a blank or an end of the string on each side. So a prefix or suffix
  // of a longer word fails, while a later whole copy still counts; an empty name, or one holding a
  // blank, gives false in every case here.
  const Case cases[] = {
      {"GL_ARB_multitexture", "GL_ARB_multitexture_ext GL_EXT_bgra", false},  // prefix of a word
      {"GL_ARB_multitexture", "GL_ARB_multitexture_ext GL_ARB_multitexture", true},
      {"GL_B", "XGL_B GL_C", false},  // end of a longer word
      {"GL_A", "GL_A GL_B", true},    // first word
      {"GL_B", "GL_A GL_B", true},    // last word, no blank after it
      {"GL_B", "GL_A GL_B ", true},
      {"GL_A", "GL_A", true},
      {"GL_A", "GL_AGL_A GL_B", false},  // written twice without a blank
      {"GL_A", "", false},
      {"", "GL_A  GL_B", false},          // empty name, even between two blanks
      {"GL_A GL_B", "GL_A GL_B", false},  // a name with a blank
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsExtSupported(c.name, c.extensions), c.found)
        << '"' << c.name << "\" in \"" << c.extensions << '"';
}

TEST(CheckGLExtensions, TheFirstMissingExtensionGivesTheMessage) {
  struct Case {
    const char* extensions;
    bool multitexture, compression, s3tc;
    const char* message;
  };
  // The message follows the order multitexture, texture compression, S3TC. The third case lacks
  // both multitexture and S3TC but names only multitexture, while each flag still reports its own
  // extension.
  const Case cases[] = {
      {"GL_ARB_multitexture GL_ARB_texture_compression GL_EXT_texture_compression_s3tc", true, true,
       true, ""},
      {"GL_ARB_texture_compression GL_EXT_texture_compression_s3tc", false, true, true,
       "Error loading GL_ARB_multitexture!"},
      {"GL_ARB_texture_compression", false, true, false, "Error loading GL_ARB_multitexture!"},
      {"GL_EXT_texture_compression_s3tc GL_ARB_multitexture", true, false, true,
       "Error loading GL_ARB_texture_compression!"},
      {"GL_ARB_multitexture GL_ARB_texture_compression", true, true, false,
       "Error loading GL_EXT_texture_compression_s3tc!"},
      {"", false, false, false, "Error loading GL_ARB_multitexture!"},
  };
  for (const Case& c : cases) {
    const TGLExtensionSupport support = CheckGLExtensions(c.extensions);
    EXPECT_EQ(support.Message, c.message) << c.extensions;
    EXPECT_EQ(support.Multitexture, c.multitexture) << c.extensions;
    EXPECT_EQ(support.TextureCompression, c.compression) << c.extensions;
    EXPECT_EQ(support.TextureCompressionS3TC, c.s3tc) << c.extensions;
  }
}

}  // namespace
}  // namespace dravik
