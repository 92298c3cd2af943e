/*
 * Sets groups of a Config's tool paths to one directory by looping over pointers to the fields;
 * the larger group includes the smaller.
 */
#include "tests/tool_settings.hpp"

void point_archivers_at(Config& c, const std::string& dir) {
  for (std::string* path : {&c.arj_path, &c.lha_path, &c.pkzip_path, &c.pak_path, &c.zoo_path, &c.pkpak_path,
                            &c.sqz_path, &c.recom_path, &c.tdcheck_path}) {
    *path = dir;
  }
}

void point_tools_at(Config& c, const std::string& dir) {
  point_archivers_at(c, dir);
  for (std::string* path : {&c.giftest_path, &c.validate_path, &c.slmail_path}) *path = dir;
}
