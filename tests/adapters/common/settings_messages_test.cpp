// The messages for a wrong adapters.ini: each names the file, the line and what is wrong,
// and the default stays in force.
#include <gtest/gtest.h>

#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"
#include "tests/support/test_support.hpp"

using namespace adapters;

TEST(AdapterSettingsMessages, EachWrongLineIsNamedByFileAndLine) {
  struct Case {
    std::string line;
    std::string what;  // the message after "settings: FILE line 2: "
  };
  const Case cases[] = {
      {"time_limit = soon", "bad value for time_limit: soon (default kept)"},
      {"max_members = -4", "bad value for max_members: -4 (default kept)"},
      {"zip = relative/zip", "zip must be an absolute path: relative/zip (default kept)"},
      {"mail_dir =", "mail_dir must not be empty (default kept)"},
      {"mail_command = sendmail -t", "mail_command must start with an absolute path: sendmail -t (default kept)"},
      {"clamd_socket = tcp:host:99999",
       "clamd_socket must be tcp:HOST:PORT with a port of 1 to 65535: tcp:host:99999 (default kept)"},
      {"colour = blue", "unknown key ignored: colour"},
      {"no equals sign", "not a \"key = value\" line, ignored: no equals sign"},
      // A stray binary line is cut and cannot drive the terminal.
      {std::string("\x1b[2J") + std::string(100, 'x'),
       "not a \"key = value\" line, ignored: ^[[2J" + std::string(56, 'x')},
  };
  AdapterSettings saved = adapter_settings;
  set_program_name("PKUNZIP");
  TempDir dir;
  for (const Case& c : cases) {
    // Line 1 is a comment, so the number is the file's own count, not the settings'.
    write_file(dir.at("adapters.ini"), "# the board's settings\r\n" + c.line + "\nmax_bytes = 77\n");
    adapter_settings = AdapterSettings();
    testing::internal::CaptureStderr();
    load_adapter_settings(dir.at("adapters.ini"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "PKUNZIP: settings: " + dir.at("adapters.ini") + " line 2: " + c.what + "\n") << c.line;
    EXPECT_EQ(adapter_settings.max_bytes, 77) << "the lines after a wrong one still count";
    EXPECT_EQ(adapter_settings.time_limit, AdapterSettings().time_limit);
    EXPECT_EQ(adapter_settings.zip, AdapterSettings().zip);
    EXPECT_EQ(adapter_settings.mail_command, AdapterSettings().mail_command);
  }
  adapter_settings = saved;
}
