// Every command whose report cannot be written to standard output fails with 74.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/support.h"

namespace {

const std::string kCli = SOL_CLI;

struct FullOutputCase {
  const char* name;
  std::string command;  // run in a folder with l.dat (one person), and a vCard in one.vcf
};
void PrintTo(const FullOutputCase& c, std::ostream* out) { *out << c.name; }

const FullOutputCase kCases[] = {
    {"Upcoming", kCli + " upcoming --date 2024-05-01 --days 7 --file l.dat"},
    {"Check", kCli + " check --file l.dat"},
    {"Deleted", kCli + " deleted --file l.dat"},
    {"ImportDryRun", kCli + " import one.vcf --dry-run --file l.dat"},
    {"RecodeDryRun", kCli + " recode --from cp852 --dry-run --file l.dat"},
    {"SyncDryRun", kCli + " sync --vdir cards --dry-run --file l.dat"},
};

class FullOutput : public testing::TestWithParam<FullOutputCase> {};

TEST_P(FullOutput, IsAnIoError) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/l.dat", RecordBytes("Jan", "Kowalski", "", 3, 5, 1970));
  std::string card =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ola "
      "Nowak\r\nN:Nowak;Ola;;;\r\nBDAY:1990-05-04\r\nEND:VCARD\r\n";
  WriteBytes(dir + "/one.vcf", Bytes(card.begin(), card.end()));
  std::string errors;
  EXPECT_EQ(
      RunCommand({"/bin/bash", "-c", GetParam().command + " > /dev/full"}, dir, nullptr, &errors),
      74);
  EXPECT_NE(errors.find("solberiantus: cannot write to standard output: "), std::string::npos)
      << errors;
}

INSTANTIATE_TEST_SUITE_P(Cases, FullOutput, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FullOutputCase>& param) {
                           return param.param.name;
                         });

}  // namespace
