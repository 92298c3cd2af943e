// GIFTEST on pictures built here byte by byte: a sound picture passes, bytes after the
// trailer are a remark, and a truncated, trailer-less, image-less or non-GIF picture
// fails as damaged; a missing picture and a bad command line have a code of their own.
#include <gtest/gtest.h>

#include "tests/support/adapters_support.hpp"
#include "tests/support/gif_bytes.hpp"
#include "tests/support/test_support.hpp"

namespace {

const std::string TRAILER = ";";
const std::string COMMENT = "!\xFE" + sub_blocks("Made for the board");
const std::string GRAPHIC_CONTROL = std::string("!\xF9\x04\x00\x0A\x00\x00\x00", 8);
// The smallest GIF in common use, made by another encoder.
const std::string ONE_PIXEL = std::string(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00!\xF9\x04\x01\x00\x00\x00\x00"
    ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;", 43);

ProgramRun giftest(const std::vector<std::string>& args, const std::string& program = adapter("giftest.exe")) {
  return run_program(program, args);
}

}  // namespace

TEST(GiftestAdapter, SoundPicturesPassAndBytesAfterTheTrailerAreARemark) {
  TempDir dir;
  std::string good = gif_header(4, 3) + gif_image(4, 3) + TRAILER;
  struct Case {
    const char* what;
    std::string bytes;
    int code;  // 0 sound, 10 sound with a remark
  } cases[] = {
      {"sound", good, 0},
      {"GIF87a", gif_header(4, 3, "GIF87a") + gif_image(4, 3) + TRAILER, 0},
      {"interlaced", gif_header(4, 5) + gif_image(4, 5, true) + TRAILER, 0},
      {"extensions", gif_header(4, 3) + COMMENT + GRAPHIC_CONTROL + gif_image(4, 3) + TRAILER, 0},
      {"two frames", gif_header(4, 3) + GRAPHIC_CONTROL + gif_image(4, 3) + GRAPHIC_CONTROL + gif_image(2, 2) + TRAILER, 0},
      {"another encoder's picture", ONE_PIXEL, 0},
      {"junk after the trailer", good + "junk", 10},
      {"one byte after the trailer", good + std::string(1, '\0'), 10},
  };
  for (const Case& c : cases) {
    write_file(dir.at("PICTURE.GIF"), c.bytes);
    ProgramRun run = giftest({dir.at("PICTURE.GIF")});
    EXPECT_EQ(run.code, c.code) << c.what << ": " << run.err;
    EXPECT_EQ(run.err.empty(), c.code == 0) << c.what << ": " << run.err;
  }
  // velmoro's own form of the path: a drive, backslashes, the name in another case.
  write_file(dir.at("pic.gif"), good);
  std::string dos_path = "C:" + dir.path() + "\\PIC.GIF";
  EXPECT_EQ(giftest({dos_path}).code, 0);
}

TEST(GiftestAdapter, TruncatedTrailerlessImagelessAndNonGifPicturesAreDamaged) {
  TempDir dir;
  std::string header = gif_header(4, 3);
  std::string image = gif_image(4, 3);
  std::string good = header + image + TRAILER;
  std::string bad_terminator = image.substr(0, image.size() - 1) + "\x05";
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut inside the image data", good.substr(0, header.size() + image.size() / 2)},
      {"cut inside the colour table", good.substr(0, 15)},
      {"a ten-byte stub", good.substr(0, 10)},
      {"no trailer", header + image},
      {"no image", header + TRAILER},
      {"only a comment", header + COMMENT + TRAILER},
      {"fewer pixels than the image holds", header + gif_image(4, 3, false, 11) + TRAILER},
      {"no block terminator", header + bad_terminator + TRAILER},
      {"an unknown record", header + image + std::string(1, '\0') + TRAILER},
      {"an image without pixels", header + gif_image(0, 3) + TRAILER},
      {"text", "This is not a picture.\r\n"},
      {"another format's signature", std::string("\x89PNG\r\n\x1a\n", 8) + good.substr(8)},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    write_file(dir.at("PICTURE.GIF"), c.bytes);
    ProgramRun run = giftest({dir.at("PICTURE.GIF")});
    EXPECT_EQ(run.code, 1) << c.what;
    EXPECT_NE(run.err.find("GIFTEST: "), std::string::npos) << c.what;
  }
}

TEST(GiftestAdapter, AMissingPictureAndABadOptionGiveFive) {
  TempDir dir;
  write_file(dir.at("A.GIF"), gif_header(4, 3) + gif_image(4, 3) + TRAILER);
  write_file(dir.at("FOLDER.GIF/inside"), "");
  EXPECT_EQ(giftest({dir.at("MISSING.GIF")}).code, 5);
  EXPECT_EQ(giftest({dir.at("FOLDER.GIF")}).code, 5);
  EXPECT_EQ(giftest({}).code, 5);
  EXPECT_EQ(giftest({dir.at("A.GIF"), dir.at("A.GIF")}).code, 5);
  EXPECT_EQ(giftest({"/X " + dir.at("A.GIF")}).code, 5);
}

TEST(GiftestAdapter, APictureOverThePixelLimitIsNotCheckedAndNotPassed) {
  TempDir dir;
  write_file(dir.at("A.GIF"), gif_header(4, 3) + gif_image(4, 3) + gif_image(4, 3) + TRAILER);
  AdapterCopy tight("gif_max_pixels = 23\n");
  ProgramRun run = giftest({dir.at("A.GIF")}, tight.path("giftest.exe"));
  EXPECT_EQ(run.code, 255);
  EXPECT_NE(run.err.find("too large"), std::string::npos) << run.err;
  AdapterCopy enough("gif_max_pixels = 24\n");
  EXPECT_EQ(giftest({dir.at("A.GIF")}, enough.path("giftest.exe")).code, 0);
}
