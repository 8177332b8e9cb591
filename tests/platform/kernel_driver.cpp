// The driver file: its format as committed, its checks, where InitGraph looks for it,
// and the program's exit when it is not found.
#include <filesystem>

#include "tests/platform/kernel_fixture.h"

static const DriverFields kCommitted = {.modes = {{640, 200, 16}, {640, 350, 16}, {640, 480, 16}}};

TEST(KernelDriver, CommittedFileIsTheThreeModeDriver) {
  Bytes committed = ReadBytes(SourcePath("bgi/EGAVGA.BGI"));
  EXPECT_EQ(committed, DriverBytes(kCommitted));

  // mkdriver, built beside the runner, writes the same bytes.
  std::string tool = std::string(SOL_TOOLS_DIR) + "/mkdriver";
  ASSERT_TRUE(FileExists(tool)) << tool;
  std::string dir = MakeTempDir();
  std::string output;
  ASSERT_EQ(RunCommand({tool, dir + "/EGAVGA.BGI"}, dir, &output), 0) << output;
  EXPECT_EQ(ReadBytes(dir + "/EGAVGA.BGI"), committed);
}

TEST(KernelDriver, InitGraphPicksTheHighestModeAndReportsTheAdapter) {
  struct Case {
    std::vector<std::array<uint16_t, 3>> modes;
    int16_t mode;
  };
  const Case cases[] = {
      {{{640, 200, 16}, {640, 350, 16}, {640, 480, 16}}, 2},
      {{{640, 480, 16}, {640, 350, 16}}, 0},
      {{{320, 200, 16}, {800, 600, 16}, {640, 480, 16}, {800, 600, 16}}, 1},  // the first of equals
      {{{640, 350, 16}}, 0},
  };
  for (const Case& c : cases) {
    std::string dir = EnterNewFolder(false);
    std::filesystem::create_directory(dir + "/bgi");
    WriteBytes(dir + "/bgi/EGAVGA.BGI", DriverBytes({.adapter = 7, .modes = c.modes}));
    int16_t driver = Detect, mode = -1;
    InitGraph(&driver, &mode, MakeText("bgi"));
    EXPECT_TRUE(GraphOpen());
    EXPECT_EQ(driver, 7);
    EXPECT_EQ(mode, c.mode);
  }
}

// Each field made wrong on its own (the checksum still right, unless it is the fault):
// the file counts as missing.
TEST(KernelDriver, AnInvalidDriverFileIsAMissingOne) {
  Bytes good = DriverBytes(kCommitted);
  Bytes badChecksum = good;
  badChecksum[20] ^= 0x01;  // a height
  Bytes badCrc = good;
  badCrc.back() ^= 0x80;
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"truncated by one byte", Bytes(good.begin(), good.end() - 1)},
      {"header only", Bytes(good.begin(), good.begin() + 14)},
      {"one byte longer", Concat({good, Bytes{0}})},
      {"a mode changed", badChecksum},
      {"checksum changed", badCrc},
      {"magic", DriverBytes({.magic = "SDRW", .modes = kCommitted.modes})},
      {"version 2", DriverBytes({.version = 2, .modes = kCommitted.modes})},
      {"length field", DriverBytes({.length = 40, .modes = kCommitted.modes})},
      {"adapter 0", DriverBytes({.adapter = 0, .modes = kCommitted.modes})},
      {"adapter negative", DriverBytes({.adapter = 0x8000, .modes = kCommitted.modes})},
      {"display shape 0", DriverBytes({.down = 0, .modes = kCommitted.modes})},
      {"count above the modes", DriverBytes({.count = 4, .modes = kCommitted.modes})},
      {"no modes", DriverBytes({.modes = {}})},
      {"nine modes",
       DriverBytes({.modes = std::vector<std::array<uint16_t, 3>>(9, {640, 480, 16})})},
      {"reserved byte", DriverBytes({.reserved = 1, .modes = kCommitted.modes})},
      {"width 0", DriverBytes({.modes = {{0, 480, 16}}})},
      {"height above 32767", DriverBytes({.modes = {{640, 32768, 16}}})},
      {"256 colours", DriverBytes({.modes = {{640, 480, 256}}})},
  };
  for (const Case& c : cases) {
    std::string dir = EnterNewFolder(false);
    std::filesystem::create_directory(dir + "/bgi");
    WriteBytes(dir + "/bgi/EGAVGA.BGI", c.bytes);
    EXPECT_LT(OpenGraph(), 0) << c.what;
    EXPECT_FALSE(GraphOpen()) << c.what;
  }
  std::string dir = EnterNewFolder(false);
  std::filesystem::create_directories(dir + "/bgi/EGAVGA.BGI");  // a folder of that name
  EXPECT_LT(OpenGraph(), 0);
}

// The directory as InitGraph is given it (cut to 80, a backslash added unless it ends in
// ':' or '\', backslashes read as '/'), then the bare name in the current folder. Each
// place holds a driver with its own adapter number, to tell which was read.
TEST(KernelDriver, DriverIsLookedForInTheDirectoryThenTheCurrentFolder) {
  const std::string long80(80, 'd');
  struct Case {
    std::string directory;  // InitGraph's argument
    std::string place;      // where the good driver lies, relative to the folder ("": none)
    std::string badPlace;   // where a spoiled one lies ("": none)
    int16_t driver;         // 3: found in the directory, 5: in the current folder, <0: not found
  };
  const Case cases[] = {
      {"bgi", "bgi/EGAVGA.BGI", "", 3},
      {"bgi", "", "", -3},
      {"bgi", "bgi/EGAVGA.BGI", "EGAVGA.BGI", 3},
      {"bgi", "", "bgi/EGAVGA.BGI", -3},
      {"bgi\\", "bgi/EGAVGA.BGI", "", 3},
      {"a\\b", "a/b/EGAVGA.BGI", "", 3},
      {"", "", "", -3},
      {"bgi:", "bgi:EGAVGA.BGI", "", 3},  // a drive-like ending takes no separator
      {long80 + "xyz", long80 + "/EGAVGA.BGI", "", 3},
  };
  for (const Case& c : cases) {
    std::string dir = EnterNewFolder(false);
    for (const std::string& place : {c.place, c.badPlace})
      if (!place.empty())
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + place).parent_path());
    if (!c.place.empty()) WriteBytes(dir + "/" + c.place, DriverBytes({.adapter = 3}));
    if (!c.badPlace.empty()) WriteBytes(dir + "/" + c.badPlace, Bytes{'S', 'D', 'R', 'V'});
    EXPECT_EQ(OpenGraph(c.directory.c_str()), c.driver) << '"' << c.directory << "\" " << c.place;

    // The same with a good driver in the current folder as well.
    WriteBytes(dir + "/EGAVGA.BGI", DriverBytes({.adapter = 5}));
    EXPECT_EQ(OpenGraph(c.directory.c_str()), c.driver > 0 ? c.driver : 5)
        << '"' << c.directory << "\" and ./";
  }
}

// Through the runner: with no driver in either place the start-up's first graphics call
// writes the message and ends the program with status 1, before anything is drawn.
TEST(KernelDriver, NoDriverEndsTheProgramAtItsFirstGraphicsCall) {
  struct Case {
    const char* what;
    std::optional<Bytes> inBgi, inCurrent;
    bool opens;
  };
  Bytes good = DriverBytes(kCommitted);
  const Case cases[] = {
      {"nowhere", std::nullopt, std::nullopt, false},
      {"truncated", Bytes(good.begin(), good.end() - 2), std::nullopt, false},
      {"spoiled in both places", Bytes{0}, Bytes{1}, false},
      {"in the current folder only", std::nullopt, good, true},
      {"spoiled in bgi/, whole in the current folder", Bytes{0}, good, true},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.copyBgi = false;
    options.dataFile = Bytes{};
    options.dir = MakeTempDir();
    if (c.inBgi) {
      std::filesystem::create_directory(options.dir + "/bgi");
      WriteBytes(options.dir + "/bgi/EGAVGA.BGI", *c.inBgi);
    }
    if (c.inCurrent) WriteBytes(options.dir + "/EGAVGA.BGI", *c.inCurrent);
    RunResult run = RunProgram(options);
    if (c.opens) {
      EXPECT_EQ(run.status, 250) << c.what;  // the menu waits for a key
      ASSERT_FALSE(run.trace.empty()) << c.what;
      EXPECT_EQ(run.trace[0], "InitGraph \"bgi\" ok") << c.what;
      EXPECT_EQ(run.output, "") << c.what;
    } else {
      EXPECT_EQ(run.status, 1) << c.what;
      EXPECT_EQ(run.output, "BGI Error: Graphics not initialized (use InitGraph)\n") << c.what;
      EXPECT_EQ(run.trace,
                (std::vector<std::string>{"InitGraph \"bgi\" failed", "SetBkColor 15", "Exit 1"}))
          << c.what;
    }
  }
}
