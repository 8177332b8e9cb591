// The month view pixel for pixel: a busy month against the PNG beside its key script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/screens/month_model.h"
#include "tests/support/support.h"

namespace {

// A busy September: names with and without nicknames, two on one day, the first and the
// last day marked, a line that runs on past the margin.
TEST(MonthGolden, BusySeptember) {
  const std::vector<Someone> people = {
      {"Jan", "Kowalski", "Janek", 15, 9, 1980},
      {"Anna", "Nowak", "", 15, 9, 1999},
      {"Piotr", "Wisniewski", "Piotrus", 1, 9, 1970},
      {"Ewa", "Zielinska", "", 30, 9, 2001},
      {"Marek", "Lis", "", 3, 10, 1985},
      {"Zofia", "Wojcik", "Zosia", 7, 9, 1950},
      {"Adam", "Kaminski", "", 22, 9, 1977},
      {"Maria", "Lewandowska", "Marysia", 11, 9, 1960},
      {"Tomasz", "Dabrowski", "Tomek", 28, 9, 1990},
      {"Krystyna", "Szymanska", "", 4, 9, 1944},
      {"Stanislaw", "Wozniak", "Stasio", 18, 9, 1966},
      {"Agnieszka", "Kozlowska", "", 25, 9, 2010},
      {"Bartlomiej", "Jankowski-Mazurkiewicz", "Bartek z Gornej Wsi", 22, 9, 1971}};
  // The script beside the PNG holds every key from the start, the menu's Enter too.
  RunOptions options;
  options.keys = KeysFile("tests/golden/month/busy-september.keys");
  options.shots = true;
  options.dataFile = FileOf(people);
  RunResult run = RunProgram(options);
  ASSERT_EQ(run.status, 250) << run.output;
  auto drawings = DrawingsIn(run.trace);
  ASSERT_EQ(drawings.size(), 1u);
  EXPECT_EQ(drawings[0], Drawing(people, 9, 2024));
  ExpectMatchesGolden(run.ShotPath(2), "tests/golden/month/busy-september.png");
}

}  // namespace
