// The host utilities against the stand-in host; host calls are asserted on their
// literal table positions through the host's call log.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ComHolders.h"
#include "StandInHostTest.h"
#include "ZTKSWUtils.h"

namespace {

using standin::Fault;
using Lines = std::vector<std::string>;

// Checks the release-name table entry by entry, so both its length and its order are fixed; the
// row number is the index that GetSWVersionIndex returns, with row 0 as the unknown release.
TEST(SWVersionNames, HasTheFifteenReleaseNames) {
  const wchar_t* expected[15] = {
      L"SolidWorks ????", L"SolidWorks 2000", L"SolidWorks 2001", L"SolidWorks 2001 Plus", L"SolidWorks 2003",
      L"SolidWorks 2004", L"SolidWorks 2005", L"SolidWorks 2006", L"SolidWorks 2007", L"SolidWorks 2008",
      L"SolidWorks 2009", L"SolidWorks 2010", L"SolidWorks 2011", L"SolidWorks 2012", L"SolidWorks 2013",
  };
  // The size check comes first, so the loop never reads past the end of a shorter table.
  ASSERT_EQ(sizeof(SWVersionNames) / sizeof(SWVersionNames[0]), 15u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(SWVersionNames[i], expected[i]) << "row " << i;
}

class VersionIndex : public standin::StandInHostTest {};

// The table gives the mapping from major revision to index: 16 gives 9 and so on up to 21, which
// gives 14. Majors outside 16 to 21 give 0. The major must be followed by a dot, so "20" alone
// gives 0. Leading ASCII white space and one '+' are skipped, and letters after the digits are
// ignored, so "20abc.1" gives 13. A minus sign, leading letters or an overflowing number give 0.
// Leading zeros are read as decimal, so "0021.0" gives 14.
TEST_F(VersionIndex, ReadsTheMajorRevisionBeforeTheFirstDot) {
  struct Case {
    const wchar_t* revision;  // null: the host hands out no text
    int index;
  };
  const Case cases[] = {
      {L"20.0.0", 13}, {L"21.3.0", 14}, {L"16.0.0", 9},   {L"17.1.2", 10}, {L"18.0.0", 11},
      {L"19.0.0", 12}, {L"15.0.0", 0},  {L"22.0.0", 0},   {L"20", 0},      {L" 20.1", 13},
      {L"\t+20.1", 13}, {L"20abc.1", 13}, {L"-20.0", 0},  {L"abc20.1", 0}, {L".20", 0},
      {L"", 0},        {nullptr, 0},    {L"99999999999999999999.0", 0},  {L"0021.0", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.revision ? CString(c.revision).ToUtf8() : std::string("(null)"));
    // The log is cleared after the revision is set, so it holds only the calls made by
    // GetSWVersionIndex. Exactly one call at position 25, with an out-pointer, is expected even
    // when the text is empty or null.
    host.SetRevision(c.revision);
    host.Log().Clear();
    EXPECT_EQ(GetSWVersionIndex(host.Application()), c.index);
    EXPECT_EQ(host.Log().Lines(), (Lines{"HostApplication.25(&)"}));
  }
}

// A failing call, with or without a null text handed out, and a null application all give index 0
// instead of an error.
TEST_F(VersionIndex, AFailingHostGivesTheUnknownRelease) {
  host.InjectFault("HostApplication", 25, Fault::Fail(E_FAIL));
  EXPECT_EQ(GetSWVersionIndex(host.Application()), 0);
  host.ClearFaults();
  host.InjectFault("HostApplication", 25, Fault::NullOut(E_FAIL));
  EXPECT_EQ(GetSWVersionIndex(host.Application()), 0);
  EXPECT_EQ(GetSWVersionIndex(nullptr), 0);
}

// The parse skips the six ASCII white-space characters and then reads one optional sign. A second
// sign, or a space after the sign, gives 0. Values past the int range saturate, so "2147483648"
// gives INT_MAX and "-2147483649" gives INT_MIN.
TEST(DecimalToInt, ReadsLikeTheRuntime) {
  struct Case {
    const wchar_t* text;
    int value;
  };
  const Case cases[] = {
      {L"0", 0},
      {L"42", 42},
      {L"  \t\n\v\f\r7x", 7},
      {L"-15", -15},
      {L"+15", 15},
      {L"- 15", 0},
      {L"--1", 0},
      {L"", 0},
      {nullptr, 0},
      {L"2147483647", INT_MAX},
      {L"2147483648", INT_MAX},
      {L"-2147483648", INT_MIN},
      {L"-2147483649", INT_MIN},
      {L"123456789012345678901234567890", INT_MAX},
      {L"-123456789012345678901234567890", INT_MIN},
      {L"\u00a012", 0},  // only the runtime's ASCII white space is skipped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? CString(c.text).ToUtf8() : std::string("(null)"));
    EXPECT_EQ(ZTKSWUtils::DecimalToInt(c.text), c.value);
  }
}

class MainWindow : public standin::StandInHostTest {};

// The host's 32-bit handle reaches the HWND sign-extended. For example, 0x80001234 has its top bit
// set and becomes 0xFFFFFFFF80001234, while 0x7FFFFFFF keeps zero upper bits.
TEST_F(MainWindow, WidensTheHandleBySignExtension) {
  struct Case {
    uint32_t handle;
    uint64_t expected;
  };
  const Case cases[] = {
      {0x80001234u, 0xFFFFFFFF80001234ull},
      {0x00010010u, 0x0000000000010010ull},
      {0x7FFFFFFFu, 0x000000007FFFFFFFull},
      {0xFFFFFFFFu, 0xFFFFFFFFFFFFFFFFull},
      {0u, 0u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handle);
    host.SetMainWindow(static_cast<LONG>(c.handle));
    host.Log().Clear();
    HWND window = GetSWMainWindow(host.Application());
    uint64_t bits = 0;
    // The bits are copied out with memcpy rather than cast, so the check sees the exact 64-bit
    // pattern of the pointer.
    static_assert(sizeof(window) == sizeof(bits));
    std::memcpy(&bits, &window, sizeof bits);
    EXPECT_EQ(bits, c.expected);
    // The frame is fetched at application position 15 and the handle is read at frame position 17.
    // The frame's own log, which includes reference calls, shows position 2 after the read. In a
    // COM table, position 2 is Release, so the frame is given back once the handle is known.
    EXPECT_EQ(host.Log().Lines(), (Lines{"HostApplication.15(&)", "HostFrame.17(&)"}));
    EXPECT_EQ(host.Log().Lines("HostFrame", true), (Lines{"HostFrame.17(&)", "HostFrame.2()"}));
  }
}

// A case's handle must not be read when there is no usable frame, so askedForHandle is true only
// for faults at position 17. A fault in After mode hands out the value but returns a non-S_OK
// code. It still counts as failure, and the frame it handed out must still be released.
TEST_F(MainWindow, NoFrameOrNoHandleGivesZeroAndTheFrameIsReleased) {
  struct Case {
    const char* name;
    int faultMethod;  // 0: none
    const char* role;
    Fault fault;
    bool framePresent;
    bool askedForHandle;
  };
  const Case cases[] = {
      {"frame call fails", 15, "HostApplication", Fault::Fail(E_FAIL), true, false},
      {"frame call fails, handing out null", 15, "HostApplication", Fault::NullOut(E_FAIL), true, false},
      {"frame is null with S_OK", 15, "HostApplication", Fault::NullOut(S_OK), true, false},
      {"host has no frame", 0, "", Fault{}, false, false},
      {"handle call fails", 17, "HostFrame", Fault::Fail(E_FAIL), true, true},
      {"handle call says S_FALSE", 17, "HostFrame", Fault::Fail(S_FALSE), true, true},
      // Only S_OK counts, also when the host hands out the frame or the handle.
      {"frame handed out with S_FALSE", 15, "HostApplication", Fault::After(S_FALSE), true, false},
      {"frame handed out with E_FAIL", 15, "HostApplication", Fault::After(E_FAIL), true, false},
      {"handle given with S_FALSE", 17, "HostFrame", Fault::After(S_FALSE), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Faults, the log and the frame state are reset at the start of each case, so one case's
    // injected fault cannot leak into the next.
    host.ClearFaults();
    host.Log().Clear();
    host.SetMainWindow(static_cast<LONG>(0x80001234u));
    host.SetFramePresent(c.framePresent);
    if (c.faultMethod) host.InjectFault(c.role, c.faultMethod, c.fault);
    EXPECT_EQ(GetSWMainWindow(host.Application()), nullptr);
    EXPECT_EQ(host.Log().Count("HostFrame", 17), c.askedForHandle ? 1u : 0u);
    // Whatever happened, the client holds no frame afterwards.
    EXPECT_EQ(host.MainFrame().FrameFace().clientRefs, 0);
  }
  EXPECT_EQ(GetSWMainWindow(nullptr), nullptr);
}

class DocumentUnits : public standin::StandInHostTest {
 protected:
  // Obtains a part document (application position 19) and a document (position 8) for each test.
  // The log is then cleared, so each test sees only the calls made by SetDocumentUnits.
  void SetUp() override {
    ASSERT_EQ(HostOp::Call<19>(host.Application(), part.Out()), S_OK);
    ASSERT_EQ(HostOp::Call<8>(host.Application(), doc.Out()), S_OK);
    ASSERT_TRUE(part && doc);
    host.Log().Clear();
  }
  CountedPtr<HostPartDocument> part;
  CountedPtr<HostDocument> doc;
};

// Indexes 0 to 4 each send one unit call at position 14 and give a metre scale. For example, index
// 3 sends 14(3) and gives 0.0254. Indexes outside 0 to 4 send no call and give 1.0. The unit left
// over from the previous case, 4, is then kept, so these rows depend on the table's order.
TEST_F(DocumentUnits, SetsTheUnitAndGivesTheScale) {
  struct Case {
    int index;
    double scale;
    Lines calls;
    LONG unitAfter;
  };
  const Case cases[] = {
      {0, 0.001, {"HostDocument.14(0)"}, 0},
      {1, 0.01, {"HostDocument.14(1)"}, 1},
      {2, 1.0, {"HostDocument.14(2)"}, 2},
      {3, 0.0254, {"HostDocument.14(3)"}, 3},
      {4, 0.30479999999999996, {"HostDocument.14(4)"}, 4},
      {-1, 1.0, {}, 4},  // no call: the unit stays what it was
      {5, 1.0, {}, 4},
      {INT_MIN, 1.0, {}, 4},
      {INT_MAX, 1.0, {}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    host.Log().Clear();
    // The scale starts at -7, so each case shows that the out-value is always written, including
    // for indexes that make no host call.
    double scale = -7.0;
    EXPECT_EQ(SetDocumentUnits(doc.Get(), c.index, &scale), TRUE);
    EXPECT_EQ(scale, c.scale);  // exact
    EXPECT_EQ(host.Log().Lines(), c.calls);
    EXPECT_EQ(host.ActiveDocument()->LengthUnit(), c.unitAfter);
  }
}

// Feet are computed as 12 * 0.0254, which as a double is 0.30479999999999996 rather than the
// literal 0.3048. Both checks are exact comparisons.
TEST_F(DocumentUnits, FeetAreTwelveInchesNotTheDecimalLiteral) {
  double scale = 0;
  SetDocumentUnits(doc.Get(), 4, &scale);
  EXPECT_EQ(scale, 12 * 0.0254);
  EXPECT_NE(scale, 0.3048);
  // With inches a file coordinate of 10 reaches the host as 0.254.
  SetDocumentUnits(doc.Get(), 3, &scale);
  EXPECT_EQ(10 * scale, 0.254);
}

// When the host refuses the unit call, the scale is still written and TRUE is still returned. The
// one attempted call is logged, and the document keeps its initial unit.
TEST_F(DocumentUnits, AFailingHostStillGivesTheScale) {
  host.InjectFault("HostDocument", 14, Fault::Fail(E_FAIL));
  double scale = 0;
  EXPECT_EQ(SetDocumentUnits(doc.Get(), 3, &scale), TRUE);
  EXPECT_EQ(scale, 0.0254);
  EXPECT_EQ(host.Log().Of("HostDocument", 14).size(), 1u);
  EXPECT_EQ(host.ActiveDocument()->LengthUnit(), standin::kUnitAsCreated);
  // A null document or scale pointer is not followed.
  EXPECT_EQ(SetDocumentUnits(nullptr, 1, &scale), TRUE);
  EXPECT_EQ(scale, 0.01);
  EXPECT_EQ(SetDocumentUnits(doc.Get(), 2, nullptr), TRUE);
}

// GetLastErrorText hands back a copy, so changing the copy leaves the module's text alone. This
// test expects an empty text at its start, and every test here that sets the text resets it to
// empty at its end.
TEST(UtilitiesLastError, IsTheModulesOwnText) {
  EXPECT_EQ(ZTKSWUtils::GetLastErrorText(), L"");
  ZTKSWUtils::SetLastErrorText(L"Unable to find file");
  CString copy = ZTKSWUtils::GetLastErrorText();
  EXPECT_EQ(copy, L"Unable to find file");
  copy = L"changed";
  EXPECT_EQ(ZTKSWUtils::GetLastErrorText(), L"Unable to find file");
  // The utilities themselves never touch it, not even on a failing host.
  standin::StandInHost host;
  host.SetRevision(nullptr);
  host.SetFramePresent(false);
  GetSWVersionIndex(host.Application());
  GetSWMainWindow(host.Application());
  EXPECT_EQ(ZTKSWUtils::GetLastErrorText(), L"Unable to find file");
  ZTKSWUtils::SetLastErrorText(L"");
}

// The long name alone against "<file name>*.dxf": the file name at the start and
// ".dxf" at the end, case aside, the "*" standing for no character or more.
TEST(DXFPattern, TakesTheLongNameAloneAgainstFileNameStarDotDxf) {
  // A fileName of nullptr acts like an empty file name and matches every DXF name. A null long
  // name never matches. For example, "part.dxf" against the file name "part.dxf" fails: the file
  // name uses up all eight characters, leaving none for ".dxf".
  struct Case {
    const wchar_t* fileName;
    const wchar_t* name;
    bool matches;
  };
  const Case cases[] = {
      {L"part", L"part.dxf", true},
      {L"part", L"PART1.DXF", true},
      {L"part", L"part-sheet.dxf", true},
      {L"part", L"Part.Dxf", true},
      {L"PART", L"part2.dxf", true},
      {L"part", L"part.a.dxf", true},  // several dots
      {L"part", L"part.dxf.dxf", true},
      {L"part", L"part.dxfx", false},  // found by its short name PART~1.DXF
      {L"part", L"partly.dxfile", false},  // likewise
      {L"part", L"part.dxf.bak", false},
      {L"part", L"part.dx", false},
      {L"part", L"part.dxf ", false},
      {L"part", L"other.dxf", false},
      {L"part", L"par.dxf", false},
      {L"part", L"apart.dxf", false},
      {L"part", L"part", false},
      {L"part", L".dxf", false},
      {L"part.a", L"part.a.dxf", true},
      {L"part.a", L"part.ab.dxf", true},
      {L"part.a", L"part.dxf", false},
      {L"part.dxf", L"part.dxf", false},  // the file name and ".dxf" may not share characters
      {L"part.dxf", L"part.dxf.dxf", true},
      {L"a.dxf", L"a.dxf", false},
      {L"", L"other.dxf", true},  // a path ending in the separator: every DXF file
      {L"", L".dxf", true},
      {L"", L"x.DXF", true},
      {L"", L"dxf", false},
      {L"", L"x.dxfx", false},
      {L"", L"x.dxf.bak", false},
      {L"", L"", false},
      {nullptr, L"x.dxf", true},
      {L"part", nullptr, false},
      // Wildcards in the file name stay wildcards, as in the search's pattern.
      {L"*", L"other.dxf", true},
      {L"*", L"x.dxfx", false},
      {L"**", L".dxf", true},
      {L"p?rt", L"PART1.dxf", true},
      {L"p?rt", L"prt.dxf", false},
      {L"part?", L"part.dxf", false},  // one character, not none
      {L"part?", L"part1.dxf", true},
      {L"a*b", L"a-b-b.dxf", true},
      {L"a*b", L"a.dxf", false},
      {L"a*b", L"ab.dxfb.dxf", true},
      {L"a*.dxf", L"a.dxf", false},
      {L"a*.dxf", L"a.dxf.dxf", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.fileName).ToUtf8() + " / " + CString(c.name).ToUtf8());
    EXPECT_EQ(ZTKSWUtils::MatchesDXFPattern(c.name, c.fileName), c.matches);
  }
  // Many stars against a long name: the match ends without trying every way of
  // sharing the name out among them.
  const std::wstring stars = L"a" + std::wstring(255, L'*') + L"b";
  // The pattern has 255 stars between 'a' and 'b'. The first name has no 'b' before ".dxf", so it
  // must fail. The second has one 'b' right before ".dxf", so it must match. Both must end
  // promptly despite the many ways of splitting the name among the stars.
  EXPECT_FALSE(ZTKSWUtils::MatchesDXFPattern((std::wstring(255, L'a') + L".dxf").c_str(), stars.c_str()));
  EXPECT_TRUE(ZTKSWUtils::MatchesDXFPattern((std::wstring(250, L'a') + L"b.dxf").c_str(), stars.c_str()));
}

// A host whose out-value of method 58 is a whole VARIANT, 24 bytes on x64: the load
// gives it a slot of that size or more, zeroed, and the call's outcome alone counts.
class DXFFileLoad : public standin::StandInHostTest {
 protected:
  // Each fixture gets its own folder under the temp directory, named with a random number. It also
  // tells the host to write a whole VARIANT at position 58 instead of a LONG.
  DXFFileLoad() {
    m_folder = std::filesystem::temp_directory_path() / ("plymora-dxf-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directory(m_folder);
    host.Files().SetLoadWritesVariant(true);
  }
  ~DXFFileLoad() override {
    // remove_all is given an error_code, so a failed cleanup cannot throw from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  std::wstring Make(const std::string& name) const {
    // Writes a minimal file body and returns its full wide path. The ofstream is a temporary, so
    // the file is closed before the path is returned.
    std::ofstream(m_folder / name, std::ios::binary) << "0\nEOF\n";
    return (m_folder / name).wstring();
  }

 private:
  std::filesystem::path m_folder;
};

TEST_F(DXFFileLoad, AHostWritingAWholeVariantLeavesTheLoadIntact) {
  const std::wstring part = Make("part.dxf");
  const std::wstring refused = Make("refused.dxf");
  // The refused file exists on disk but the host fails its load. This separates a host refusal
  // from a missing file.
  host.Files().RefuseFile(refused);
  struct Case {
    std::wstring path;
    BOOL result;
  };
  // The successful load is repeated last, to show that a load still succeeds after failed ones.
  const Case cases[] = {{part, TRUE}, {refused, FALSE}, {part + L".missing", FALSE}, {part, TRUE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.path.c_str()).ToUtf8());
    // The text is preset each time, so success must leave "earlier" untouched and failure must
    // replace it with the load message.
    ZTKSWUtils::SetLastErrorText(L"earlier");
    host.Log().Clear();
    EXPECT_EQ(LoadDXFFile(host.Application(), c.path.c_str()), c.result);
    EXPECT_EQ(ZTKSWUtils::GetLastErrorText(), c.result ? L"earlier" : L"Unable to load DXF file\n");
    const Lines args = host.Log().Args("HostApplication", 58);
    ASSERT_EQ(args.size(), 1u);
    // The last six characters of the logged arguments show that the path is followed by an empty
    // text and then an out-pointer.
    EXPECT_EQ(args[0].substr(args[0].size() - 6), "\",\"\",&") << "the path, an empty text, then the out-value";
    const standin::FileLoad& load = host.Files().Loads().back();
    EXPECT_EQ(load.path, c.path);
    EXPECT_EQ(load.valueBytes, 24u) << "the host wrote a whole VARIANT";
    EXPECT_TRUE(load.valueSlotEmpty) << "into a zeroed slot";
  }
  EXPECT_EQ(host.Files().Loads().size(), 4u);
  // The host records no reference problems after the four loads.
  EXPECT_TRUE(host.ReferenceProblems().empty());
  ZTKSWUtils::SetLastErrorText(L"");
}

TEST_F(DXFFileLoad, WithoutAHostOrWithAFailingCallNothingIsLoaded) {
  const std::wstring part = Make("part.dxf");
  ZTKSWUtils::SetLastErrorText(L"earlier");
  // A null application fails without any host call, so only the three faulted calls below show up
  // in the count of 3.
  EXPECT_EQ(LoadDXFFile(nullptr, part.c_str()), FALSE);
  EXPECT_EQ(ZTKSWUtils::GetLastErrorText(), L"Unable to load DXF file\n");
  // Fail(S_FALSE) and After(S_FALSE) both end in FALSE, so any code other than S_OK is a failed
  // load.
  for (const Fault& fault : {Fault::Fail(E_FAIL), Fault::Fail(S_FALSE), Fault::After(S_FALSE)}) {
    host.ClearFaults();
    host.InjectFault("HostApplication", 58, fault);
    ZTKSWUtils::SetLastErrorText(L"earlier");
    EXPECT_EQ(LoadDXFFile(host.Application(), part.c_str()), FALSE);
    EXPECT_EQ(ZTKSWUtils::GetLastErrorText(), L"Unable to load DXF file\n");
  }
  EXPECT_EQ(host.Log().Count("HostApplication", 58), 3u);
  ZTKSWUtils::SetLastErrorText(L"");
}

}  // namespace
