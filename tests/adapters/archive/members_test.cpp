// The header check of the members an archive declares, in process: which sets of members
// pass and which fail for a link member that another member would be written through or
// over, whatever the case or separators of their names. The check is indexed, so the
// cases include several links and members far apart in the list.
#include <gtest/gtest.h>

#include "adapters/archive/header_reader.hpp"
#include "adapters/archive/members.hpp"
#include "adapters/common/outcome.hpp"
#include "adapters/common/settings.hpp"

using namespace adapters;

namespace {

struct Declared {
  const char* name;
  const char* link_target;  // nullptr for a plain file
};

MemberList list_of(const std::vector<Declared>& declared) {
  MemberList list;
  for (const Declared& entry : declared) {
    Member member;
    member.name = entry.name;
    if (entry.link_target != nullptr) {
      member.kind = MemberKind::LINK;
      member.link_target = entry.link_target;
    }
    list.members.push_back(member);
  }
  return list;
}

}  // namespace

TEST(MemberCheck, AMemberWrittenThroughOrOverALinkFailsWhereverItStands) {
  struct Case {
    const char* what;
    std::vector<Declared> members;
    Outcome outcome;
  } cases[] = {
      {"plain members in nested directories", {{"A/B/C.TXT", nullptr}, {"A/B/D.TXT", nullptr}, {"A/E.TXT", nullptr}}, Outcome::OK},
      {"a link to a name inside, alone", {{"ALIAS.TXT", "GOOD.TXT"}, {"GOOD.TXT", nullptr}}, Outcome::OK},
      {"links beside members, no path through them",
       {{"D/L1", "X"}, {"D/L2", "X"}, {"D/L10.TXT", nullptr}, {"E/L1X", nullptr}}, Outcome::OK},
      {"a member below a link", {{"D", "SUB"}, {"GOOD.TXT", nullptr}, {"D/EVIL.TXT", nullptr}}, Outcome::DAMAGED},
      {"a member below a link, listed first", {{"D/EVIL.TXT", nullptr}, {"D", "SUB"}}, Outcome::DAMAGED},
      {"a member deep below a link in a directory", {{"A/B", "C"}, {"A/B/C/D/E.TXT", nullptr}}, Outcome::DAMAGED},
      {"through a link in other case and separators", {{"a/Link", "C"}, {"A\\LINK\\E.TXT", nullptr}}, Outcome::DAMAGED},
      {"through a link written with ./ and //", {{"./A//L", "C"}, {"A/L/E.TXT", nullptr}}, Outcome::DAMAGED},
      {"over a link of the same path", {{"VICTIM.TXT", "X"}, {"victim.txt", nullptr}}, Outcome::DAMAGED},
      {"over a link of the same flat name elsewhere", {{"A/NAME.TXT", "X"}, {"B/Name.Txt", nullptr}}, Outcome::DAMAGED},
      {"two links of one name", {{"A/L", "X"}, {"B/L", "Y"}}, Outcome::DAMAGED},
      {"a link below another link", {{"A", "X"}, {"A/B", "Y"}}, Outcome::DAMAGED},
      {"a link pointing outside", {{"L", "../../etc"}, {"GOOD.TXT", nullptr}}, Outcome::DAMAGED},
      {"a link pointing to an absolute path", {{"L", "/etc/passwd"}}, Outcome::DAMAGED},
      {"a prefix of a link's name is no link", {{"AB", "X"}, {"A/B.TXT", nullptr}, {"ABC/D.TXT", nullptr}}, Outcome::OK},
  };
  for (const Case& c : cases) EXPECT_EQ(check_members(list_of(c.members)), c.outcome) << c.what;
}

TEST(MemberCheck, ALinkFarDownALongListIsStillFound) {
  AdapterSettings saved = adapter_settings;
  adapter_settings.max_members = 10000;
  std::vector<Declared> declared;
  std::vector<std::string> names;
  names.reserve(6000);
  for (int i = 0; i < 3000; ++i) names.push_back("D" + std::to_string(i % 30) + "/L" + std::to_string(i));
  for (int i = 0; i < 3000; ++i) names.push_back("D" + std::to_string(i % 30) + "/F" + std::to_string(i) + ".TXT");
  for (int i = 0; i < 3000; ++i) declared.push_back({names[i].c_str(), "TARGET.TXT"});
  for (int i = 3000; i < 6000; ++i) declared.push_back({names[i].c_str(), nullptr});
  EXPECT_EQ(check_members(list_of(declared)), Outcome::OK);
  std::string through = "d29/l2999/EVIL.TXT";
  declared.push_back({through.c_str(), nullptr});
  EXPECT_EQ(check_members(list_of(declared)), Outcome::DAMAGED);
  adapter_settings = saved;
}
