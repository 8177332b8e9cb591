// Writes a data file of sample birthdays for the demo folder: make_sample_birthdays FILE
#include <cstdio>

#include "record/record.h"

struct Sample {
  const char* firstName;
  const char* lastName;
  const char* nickname;
  uint16_t day, month, year;
};

static constexpr Sample kSamples[] = {
    // first name    last name       nickname   day month year
    {"Anna", "Kowalska", "", 3, 1, 1984},
    {"Piotr", "Nowak", "Piotrek", 14, 2, 1979},
    {"Maria", "Wisniewska", "", 29, 2, 1992},
    {"Tomasz", "Wojcik", "Tomek", 21, 3, 1990},
    {"Katarzyna", "Kaminska", "Kasia", 8, 4, 1987},
    {"Jan", "Lewandowski", "", 1, 5, 1965},
    {"Agnieszka", "Zielinska", "Aga", 17, 6, 1995},
    {"Michal", "Szymanski", "", 30, 7, 1982},
    {"Ewa", "Dabrowska", "", 12, 8, 1975},
    {"Krzysztof", "Kozlowski", "Krzys", 9, 9, 1988},
    {"Barbara", "Jankowska", "Basia", 9, 9, 1960},
    {"Pawel", "Mazur", "", 25, 10, 1999},
    {"Magdalena", "Krawczyk", "Madzia", 11, 11, 1993},
    {"Adam", "Kaczmarek", "", 6, 12, 1971},
    {"Zofia", "Piotrowska", "Zosia", 22, 12, 2001},
    {"Marek", "Grabowski", "", 24, 12, 1968},
};

static ShortText Text(const char* s) { return MakeText(s); }

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_birthdays FILE\n");
    return 64;
  }
  FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  for (const Sample& s : kSamples) {
    BirthdayRecord record{
        Text(s.firstName), Text(s.lastName), Text(s.nickname), s.day, s.month, s.year};
    uint8_t bytes[kRecordSize];
    EncodeRecord(record, bytes);
    if (std::fwrite(bytes, 1, kRecordSize, file) != kRecordSize) {
      std::perror(argv[1]);
      return 1;
    }
  }
  return std::fclose(file) == 0 ? 0 : 1;
}
