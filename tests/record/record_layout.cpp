// The record layer on its own: the 774-byte disk form, written out here byte by byte at the
// README's offsets, decoded and encoded back; little-endian numbers; the list's file names
// and its block of records; the person key; FNV-1a against its published vectors; the
// short text's cut at 255 characters and its padding.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "record/fnv_hash.h"
#include "record/little_endian.h"
#include "record/record.h"
#include "record/short_text.h"

namespace {

using Disk = std::array<uint8_t, 774>;

// bytes at a place of a disk form, one by one.
void Put(Disk* disk, size_t at, std::initializer_list<uint8_t> bytes) {
  for (uint8_t byte : bytes) (*disk)[at++] = byte;
}

// A text's characters at a place, without its length byte.
void PutChars(Disk* disk, size_t at, std::string_view chars) {
  for (char c : chars) (*disk)[at++] = static_cast<uint8_t>(c);
}

std::string Chars(const ShortText& text) {
  return std::string(reinterpret_cast<const char*>(text.chars), text.length);
}

// How many of a text's 255 character places after its length are not zero.
int NonZeroAfter(const ShortText& text) {
  int count = 0;
  for (int i = text.length; i < 255; ++i) count += text.chars[i] != 0;
  return count;
}

// Jan Kowalski "Jasiu", born 31 December 1985: the README's table, byte by byte.
Disk JanKowalski() {
  Disk disk{};
  Put(&disk, 0, {3, 'J', 'a', 'n'});
  Put(&disk, 256, {8, 'K', 'o', 'w', 'a', 'l', 's', 'k', 'i'});
  Put(&disk, 512, {5, 'J', 'a', 's', 'i', 'u'});
  Put(&disk, 768, {31, 0, 12, 0, 0xC1, 0x07});  // 31, 12, 1985 = 0x07C1
  return disk;
}

// Letters of ISO-8859-2, a zero byte inside a text (a character like any other: the length
// counts it) and numbers whose high bytes matter.
Disk HighBytes() {
  Disk disk{};
  Put(&disk, 0, {4, 0xA3, 0xF3, 'd', 0xBC});  // Łódź
  Put(&disk, 256, {3, 'a', 0x00, 'b'});
  Put(&disk, 512, {1, 0xAF});                             // Ż
  Put(&disk, 768, {0x02, 0x01, 0x00, 0xFF, 0xFF, 0xFF});  // 258, 65280, 65535
  return disk;
}

// Every text 255 characters long: each slot full to the next one's length byte.
Disk FullTexts() {
  Disk disk{};
  for (size_t slot = 0; slot < 3; ++slot) {
    disk[slot * 256] = 255;
    for (size_t i = 1; i < 256; ++i)
      disk[slot * 256 + i] = static_cast<uint8_t>('A' + slot * 8 + i % 7);
  }
  Put(&disk, 768, {1, 0, 1, 0, 0x00, 0x80});  // 1, 1, 32768
  return disk;
}

std::string FullChars(size_t slot) {
  std::string chars;
  for (size_t i = 1; i < 256; ++i) chars += static_cast<char>('A' + slot * 8 + i % 7);
  return chars;
}

struct LayoutCase {
  const char* name;
  Disk (*disk)();
  std::string firstName, lastName, nickname;
  uint16_t day, month, year;
};

const LayoutCase kLayoutCases[] = {
    {"JanKowalski", JanKowalski, "Jan", "Kowalski", "Jasiu", 31, 12, 1985},
    {"HighBytes", HighBytes, "\xA3\xF3\x64\xBC", std::string("a\0b", 3), "\xAF", 258, 65280, 65535},
    {"FullTexts", FullTexts, FullChars(0), FullChars(1), FullChars(2), 1, 1, 32768},
};

class LayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, DecodesEachFieldFromItsOffset) {
  const LayoutCase& c = GetParam();
  Disk disk = c.disk();
  BirthdayRecord record;
  std::memset(&record, 0x55, sizeof record);  // nothing of what was there may stay
  DecodeRecord(disk.data(), &record);
  EXPECT_EQ(Chars(record.firstName), c.firstName);
  EXPECT_EQ(Chars(record.lastName), c.lastName);
  EXPECT_EQ(Chars(record.nickname), c.nickname);
  EXPECT_EQ(NonZeroAfter(record.firstName) + NonZeroAfter(record.lastName) +
                NonZeroAfter(record.nickname),
            0);
  EXPECT_EQ(record.day, c.day);
  EXPECT_EQ(record.month, c.month);
  EXPECT_EQ(record.year, c.year);
  EXPECT_EQ(RecordWord(disk.data(), 768), c.day);
  EXPECT_EQ(RecordWord(disk.data(), 770), c.month);
  EXPECT_EQ(RecordWord(disk.data(), 772), c.year);
}

// Every one of the 774 bytes is written (none left as the buffer had it), and they are the
// bytes the record was read from.
TEST_P(LayoutTest, EncodesBackToTheSameBytes) {
  const LayoutCase& c = GetParam();
  Disk disk = c.disk();
  BirthdayRecord record;
  DecodeRecord(disk.data(), &record);
  Disk out;
  out.fill(0xAA);
  EncodeRecord(record, out.data());
  EXPECT_EQ(out, disk);
  Disk normalized = disk;
  NormalizeRecord(normalized.data());
  EXPECT_EQ(normalized, disk);
}

INSTANTIATE_TEST_SUITE_P(Records, LayoutTest, testing::ValuesIn(kLayoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& param) {
                           return param.param.name;
                         });

// Bytes after a text's length (a file from the DOS program may have anything there) are not
// part of the record: they are not read, and go out as zeros.
TEST(Layout, BytesAfterATextAreNotRead) {
  Disk stale = JanKowalski();
  for (size_t at = 4; at < 256; ++at) stale[at] = 0xEE;
  for (size_t at = 256 + 9; at < 512; ++at) stale[at] = 0xEE;
  for (size_t at = 512 + 6; at < 768; ++at) stale[at] = 0xEE;
  BirthdayRecord record;
  DecodeRecord(stale.data(), &record);
  EXPECT_EQ(Chars(record.firstName), "Jan");
  EXPECT_EQ(NonZeroAfter(record.firstName), 0);
  EXPECT_EQ(NonZeroAfter(record.lastName), 0);
  EXPECT_EQ(NonZeroAfter(record.nickname), 0);
  Disk out{};
  EncodeRecord(record, out.data());
  EXPECT_EQ(out, JanKowalski());
  NormalizeRecord(stale.data());
  EXPECT_EQ(stale, JanKowalski());
}

// A text whose places past its length hold old characters (a name edited shorter) goes out
// with zeros after it.
TEST(Layout, EncodePadsEachTextWithZeros) {
  BirthdayRecord record;
  std::memset(&record, 'X', sizeof record);
  auto set = [](ShortText* text, std::string_view chars) {
    text->length = static_cast<uint8_t>(chars.size());
    std::memcpy(text->chars, chars.data(), chars.size());
  };
  set(&record.firstName, "Jan");
  set(&record.lastName, "Kowalski");
  set(&record.nickname, "Jasiu");
  record.day = 31;
  record.month = 12;
  record.year = 1985;
  Disk out;
  out.fill(0xAA);
  EncodeRecord(record, out.data());
  EXPECT_EQ(out, JanKowalski());
}

struct WordCase {
  std::array<uint8_t, 4> bytes;
  uint16_t low;  // the 16-bit number of the first two bytes
  uint32_t all;  // the 32-bit number of the four
};

const WordCase kWordCases[] = {
    {{0x34, 0x12, 0x78, 0x56}, 0x1234, 0x56781234}, {{0x01, 0x00, 0x00, 0x00}, 1, 1},
    {{0x00, 0x01, 0x00, 0x00}, 256, 256},           {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFF, 0xFFFFFFFF},
    {{0x00, 0x80, 0x00, 0x80}, 0x8000, 0x80008000}, {{0x00, 0x00, 0x00, 0x80}, 0, 0x80000000},
};

TEST(LittleEndian, ReadsAndWritesLowByteFirst) {
  for (const WordCase& c : kWordCases) {
    SCOPED_TRACE(c.all);
    EXPECT_EQ(GetLe16(c.bytes.data()), c.low);
    EXPECT_EQ(GetLe32(c.bytes.data()), c.all);
    // written inside a larger buffer: the bytes around are left as they were
    std::array<uint8_t, 6> out;
    out.fill(0xAA);
    PutLe32(out.data() + 1, c.all);
    EXPECT_EQ(out,
              (std::array<uint8_t, 6>{0xAA, c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3], 0xAA}));
    out.fill(0xAA);
    PutLe16(out.data() + 1, c.low);
    EXPECT_EQ(out, (std::array<uint8_t, 6>{0xAA, c.bytes[0], c.bytes[1], 0xAA, 0xAA, 0xAA}));
  }
}

TEST(ListFiles, NamesAndBlock) {
  EXPECT_EQ(kRecordSize, 774);
  EXPECT_STREQ(kListFileName, "urodziny.dat");
  EXPECT_STREQ(kKeptDeletedFileName, "urodziny-usuniete.dat");
  // The list's name is the DOS program's file: eight letters and an extension of three.
  std::string_view list = kListFileName;
  size_t dot = list.find('.');
  ASSERT_NE(dot, std::string_view::npos);
  EXPECT_LE(dot, 8u);
  EXPECT_LE(list.size() - dot - 1, 3u);
  // As many whole records as fit in 1 MiB, counted one record at a time.
  uint32_t fit = 0;
  while (uint64_t{fit + 1} * 774 <= 1024 * 1024) ++fit;
  EXPECT_EQ(kBlockRecords, fit);
  EXPECT_EQ(kBlockRecords, 1354u);
}

std::string KeyOf(const Disk& disk) {
  std::string key;
  AppendPersonKey(disk.data(), &key);
  return key;
}

// The key of Jan Kowalski: each text as its length and characters, then the six bytes of the
// date; appended to what the key held.
TEST(PersonKey, IsTheTextsAndTheDate) {
  std::string key = "x";
  Disk disk = JanKowalski();
  AppendPersonKey(disk.data(), &key);
  const std::string expected = std::string("x") + "\x03Jan" + "\x08Kowalski" + "\x05Jasiu" +
                               std::string("\x1F\x00\x0C\x00\xC1\x07", 6);
  EXPECT_EQ(key, expected);
  EXPECT_EQ(KeyOf(FullTexts()).size(), 774u);
}

struct KeyCase {
  const char* name;
  void (*change)(Disk*);
  bool samePerson;
};

const KeyCase kKeyCases[] = {
    {"WrittenAgain", [](Disk*) {}, true},
    {"StaleBytesAfterTheTexts",
     [](Disk* d) {
       for (size_t at :
            {size_t{4}, size_t{255}, size_t{265}, size_t{511}, size_t{518}, size_t{767}})
         (*d)[at] = 0xEE;
     },
     true},
    {"FirstName", [](Disk* d) { Put(d, 2, {'e'}); }, false},        // Jen
    {"LastName", [](Disk* d) { Put(d, 264, {'y'}); }, false},       // Kowalsky
    {"Nickname", [](Disk* d) { Put(d, 517, {'a'}); }, false},       // Jasia
    {"NoNickname", [](Disk* d) { Put(d, 512, {0}); }, false},       // "" (chars stay)
    {"Day", [](Disk* d) { Put(d, 768, {30}); }, false},             // 30
    {"DayHighByte", [](Disk* d) { Put(d, 769, {1}); }, false},      // 31 + 256
    {"Month", [](Disk* d) { Put(d, 770, {11}); }, false},           // 11
    {"MonthHighByte", [](Disk* d) { Put(d, 771, {1}); }, false},    // 12 + 256
    {"Year", [](Disk* d) { Put(d, 772, {0xC2}); }, false},          // 1986
    {"YearHighByte", [](Disk* d) { Put(d, 773, {0x08}); }, false},  // 1985 + 256
    {"FirstNameShorter", [](Disk* d) { Put(d, 0, {2}); }, false},   // Ja ('n' stays)
    {"FirstNameLonger", [](Disk* d) { Put(d, 0, {4}); }, false},    // "Jan\0"
    {"LetterMovedToTheLastName",                                    // Ja nKowalski
     [](Disk* d) {
       Put(d, 0, {2, 'J', 'a', 0});
       Put(d, 256, {9, 'n'});
       PutChars(d, 258, "Kowalski");
     },
     false},
};

class PersonKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(PersonKeyTest, SameOnlyForTheSamePerson) {
  Disk changed = JanKowalski();
  GetParam().change(&changed);
  EXPECT_EQ(KeyOf(changed) == KeyOf(JanKowalski()), GetParam().samePerson);
}

INSTANTIATE_TEST_SUITE_P(Changes, PersonKeyTest, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& param) {
                           return param.param.name;
                         });

// FNV-1a 64: the first three are the published test vectors; the bytes past 0x7F (where a
// signed char would spread its sign over the hash) are from Python's plain reckoning,
//   h = 0xcbf29ce484222325; for b in data: h = ((h ^ b) * 0x100000001b3) % 2**64
struct HashCase {
  std::string_view bytes;
  uint64_t hash;
};

const HashCase kHashCases[] = {
    {"", 0xCBF29CE484222325u},
    {"a", 0xAF63DC4C8601EC8Cu},
    {"foobar", 0x85944171F73967E8u},
    {"\xFF", 0xAF64724C8602EB6Eu},
    {std::string_view("\x80\x00\xFE", 3), 0x2E0AB81AE00EC5C9u},
};

static_assert(Fnv1a64("foobar") == 0x85944171F73967E8u, "usable at compile time");

TEST(Fnv1a, PublishedVectors) {
  for (const HashCase& c : kHashCases) EXPECT_EQ(Fnv1a64(c.bytes), c.hash) << c.bytes.size();
  // Mixed in piece by piece, the hash of the whole.
  EXPECT_EQ(Fnv1aMix(Fnv1aMix(kFnvOffset, "foo"), "bar"), 0x85944171F73967E8u);
  EXPECT_EQ(Fnv1aMix(Fnv1aMix(kFnvOffset, ""), "a"), 0xAF63DC4C8601EC8Cu);
}

// A text made of n characters, each the next of a run that starts at first.
ShortText TextOf(int n, char first) {
  ShortText text{};
  text.length = static_cast<uint8_t>(n);
  for (int i = 0; i < n; ++i) text.chars[i] = static_cast<uint8_t>(first + i % 20);
  return text;
}

std::string CharsOf(int n, char first) {
  std::string chars;
  for (int i = 0; i < n; ++i) chars += static_cast<char>(first + i % 20);
  return chars;
}

TEST(ShortTextCut, MakeTextKeepsAtMost255) {
  for (int n : {0, 1, 254, 255, 256, 300}) {
    SCOPED_TRACE(n);
    std::string literal = CharsOf(n, 'a');
    ShortText text = MakeText(literal.c_str());
    EXPECT_EQ(Chars(text), literal.substr(0, 255));
    EXPECT_EQ(NonZeroAfter(text), 0);
  }
}

struct JoinCase {
  int a, b;  // the lengths joined
  int kept;  // how many of b's characters are kept
};

const JoinCase kJoinCases[] = {
    {0, 0, 0},       {3, 8, 8},       {250, 10, 5},  {255, 1, 0},
    {100, 155, 155}, {100, 200, 155}, {0, 255, 255},
};

TEST(ShortTextCut, JoinCutsAt255) {
  for (const JoinCase& c : kJoinCases) {
    SCOPED_TRACE(testing::Message() << c.a << " + " << c.b);
    ShortText a = TextOf(c.a, 'a'), b = TextOf(c.b, 'A');
    std::string expected =
        CharsOf(c.a, 'a') + CharsOf(c.b, 'A').substr(0, static_cast<size_t>(c.kept));
    EXPECT_EQ(Chars(Join(a, b)), expected);
    EXPECT_EQ(NonZeroAfter(Join(a, b)), 0);
    EXPECT_EQ(Chars(Join(a, CharsOf(c.b, 'A').c_str())), expected);
    ShortText appended = a;
    AppendChars(&appended, b.chars, c.b);
    EXPECT_EQ(Chars(appended), expected);
  }
}

TEST(ShortTextCut, AppendAtTheEdges) {
  ShortText text = TextOf(254, 'a');
  AppendChar(&text, 'Z');
  EXPECT_EQ(Chars(text), CharsOf(254, 'a') + "Z");
  AppendChar(&text, 'Y');  // full: the character is lost
  EXPECT_EQ(Chars(text), CharsOf(254, 'a') + "Z");
  const uint8_t more[] = {'q', 'r'};
  ShortText short3 = MakeText("Jan");
  AppendChars(&short3, more, 0);
  AppendChars(&short3, more, -1);  // no count: nothing, not a copy of a huge length
  EXPECT_EQ(Chars(short3), "Jan");
}

// Two texts are the same by their characters alone, whatever lies past their length.
TEST(ShortTextCut, SameTextComparesTheCharactersOnly) {
  ShortText stale;
  std::memset(&stale, 'X', sizeof stale);
  stale.length = 3;
  std::memcpy(stale.chars, "Jan", 3);
  EXPECT_TRUE(SameText(stale, MakeText("Jan")));
  EXPECT_FALSE(SameText(MakeText("Jan"), MakeText("Ja")));
  EXPECT_FALSE(SameText(MakeText("Jan"), MakeText("Jen")));
  EXPECT_FALSE(SameText(MakeText("Jan"), MakeText("JanX")));
  EXPECT_TRUE(SameText(MakeText(""), MakeText("")));
}

}  // namespace
