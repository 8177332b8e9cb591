// The month view's birthday lines at size 3 read as words: on the runner's canvas the
// narrowest run of empty columns between two words is at least two columns wider than
// the widest run between two letters of one word.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/screens/month_model.h"
#include "tests/support/support.h"

namespace {

constexpr int kBlue = 1;
constexpr int kRight = 300;  // the banner starts right of this; the lines stay short of it

// Runs of empty columns between inked columns of the band of rows [top, top + height)
// left of the banner; *last is the last inked column.
std::vector<int> EmptyRuns(const Image& shot, int top, int height, int* last) {
  std::vector<int> runs;
  int run = -1;  // -1 until the first inked column
  for (int x = 0; x < kRight; ++x) {
    bool inked = CountColour(shot, kBlue, x, top, x, top + height - 1) > 0;
    if (inked) {
      if (run > 0) runs.push_back(run);
      run = 0;
      *last = x;
    } else if (run >= 0) {
      ++run;
    }
  }
  return runs;
}

// Each letter alone as a word, so that each one ends a word and starts one (ą, whose
// ogonek reaches furthest right, before j, which starts furthest left); then each letter
// inside words. Pairs whose ink touches at this size leave no empty column to
// measure (a letter before j, A, T, V, W, Y, Ą or Ł; ą before any letter, its ogonek
// under the next one's foot): their gap is none, which can be no widest gap, so they stay
// out of the words.
// Nine lines: the tenth would reach the grid's top line.
const std::vector<Someone> kPeople = {
    {"a b c d e f g h i", "j k l m n o p q r", "", 1, 9, 1990},
    {"s t u v w x y z", "\xB1 j \xE6 \xEA \xB3 \xF1 \xF3 \xB6 \xBC \xBF", "", 2, 9, 1990},
    {"A B C D E F G H I", "J K L M N O P Q R", "", 3, 9, 1990},
    {"S T U V W X Y Z", "\xA1 \xC6 \xCA \xA3 \xD1 \xD3 \xA6 \xAC \xAF", "", 4, 9, 1990},
    {"zabcdefghikl", "lmnopqrstuvwxyz", "", 5, 9, 1990},
    {"BCDEFGHIJKLM", "MNOPQRSUXZB", "", 6, 9, 1990},
    {"b\xE6\xEA\xB3\xF1\xF3\xB6\xBC\xBF"
     "b",
     "B\xC6\xCA\xD1\xD3\xA6\xAC\xAF"
     "B",
     "", 7, 9, 1990},
    {"Ja Ab Tb Vb Wb Yb",
     "\xA1"
     "b \xA3"
     "b Adam Kaczmarek",
     "", 8, 9, 1990},
    {"Ma\xB3gorzata Zbigniew", "W\xB3odarczyk Wrona", "", 9, 9, 1990},
};

TEST(MonthLineSpacing, WordsStandFurtherApartThanLetters) {
  RunOptions options;
  options.keys = "enter";
  options.shots = true;
  options.dataFile = FileOf(kPeople);
  RunResult run = RunProgram(options);
  ASSERT_EQ(run.status, 250) << run.output;
  Image shot;
  ASSERT_TRUE(ReadPng(run.ShotPath(2), &shot));

  int widestInWord = 0, narrowestBetween = 1 << 30;
  std::string widestAt, narrowestAt;
  for (size_t line = 0; line < kPeople.size(); ++line) {
    const Someone& p = kPeople[line];
    // «D - Urodziny First Last»: the empty nickname stands as one blank.
    std::string text = std::to_string(p.day) + " - Urodziny " + p.first + " " + p.last;
    int last = 0;
    std::vector<int> gaps = EmptyRuns(shot, 10 * static_cast<int>(line) + 10, 10, &last);
    ASSERT_LT(last, kRight - 10) << "line " << line << " runs into the banner";
    std::vector<std::pair<std::string, bool>> pairs;  // the two characters, and a blank between
    char before = 0;
    bool blank = false;
    for (char c : text) {
      if (c == ' ') {
        blank = true;
        continue;
      }
      if (before != 0) pairs.push_back({std::string{before, c}, blank});
      before = c;
      blank = false;
    }
    // Every character is one unbroken run of columns, none touching the next.
    ASSERT_EQ(gaps.size(), pairs.size()) << "line " << line << ": " << Quoted(text);
    for (size_t i = 0; i < gaps.size(); ++i) {
      bool letters = std::isalpha(static_cast<unsigned char>(pairs[i].first[0])) ||
                     static_cast<unsigned char>(pairs[i].first[0]) >= 0xA0;
      if (pairs[i].second && gaps[i] < narrowestBetween) {
        narrowestBetween = gaps[i];
        narrowestAt = pairs[i].first;
      } else if (!pairs[i].second && letters && gaps[i] > widestInWord) {
        widestInWord = gaps[i];
        widestAt = pairs[i].first;
      }
    }
  }
  EXPECT_GE(narrowestBetween, widestInWord + 2)
      << "between words " << narrowestBetween << " (" << Quoted(narrowestAt)
      << "), between letters " << widestInWord << " (" << Quoted(widestAt) << ")";
}

}  // namespace
