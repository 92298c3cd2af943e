#include "tests/support/bbs_fixture.hpp"

#include "platform/local_time.hpp"
#include "velmoro/driver/config_load.hpp"
#include "velmoro/state/run_state.hpp"

void BbsTest::SetUp() {
  BoardTest::SetUp();
  config = settings();
  build_tool_paths();
  run_state.config_loaded = true;
  clock_fix_local_time(1993, 3, 7, 9, 5, 0);
}

void BbsTest::TearDown() {
  clock_release_local_time();
  BoardTest::TearDown();
}
