// The stand-in host's file side: application 58 reads the file it is asked to load
// at the moment of the call, document 509 answers as it is told. Calls go through
// literal table positions, as a client's do.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "CString.h"
#include "ComHolders.h"
#include "StandInHostTest.h"

namespace {

using Lines = std::vector<std::string>;

// Calls the method at table position N on the object, passing the arguments through unchanged.
// This lets the tests reach host methods by position alone.
template <int N, class Obj, class... Args>
HRESULT At(Obj* object, Args... args) {
  return HostOp::Call<N>(object, args...);
}

class HostFileSide : public standin::StandInHostTest {
 protected:
  // The folder name is randomized so that separate fixture instances get separate folders.
  HostFileSide() {
    m_folder = std::filesystem::temp_directory_path() / ("standin-files-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directory(m_folder);
  }
  ~HostFileSide() override {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  std::wstring Make(const std::string& name, const std::string& content) const {
    std::ofstream(m_folder / name, std::ios::binary) << content;
    return (m_folder / name).wstring();
  }
  // Folder doubles as a path to a directory, which the load must treat as unreadable.
  std::wstring Folder() const { return m_folder.wstring(); }

 private:
  std::filesystem::path m_folder;
};

TEST_F(HostFileSide, LoadReadsTheFileWhenAsked) {
  const std::wstring part = Make("part.dxf", "0\nEOF\n");
  const std::wstring refused = Make("refused.dxf", "x");
  const std::wstring missing = Folder() + L"/missing.dxf";
  host.Files().RefuseFile(refused);
  struct Case {
    std::wstring path;
    HRESULT result;
    bool readable;
    std::string content;
  };
  // readable and content record what the host found on disk at the moment of the call. So the
  // refused file is read ("x") yet fails, while a missing file and a folder are not readable at
  // all.
  const Case cases[] = {
      {part, S_OK, true, "0\nEOF\n"},
      {refused, E_FAIL, true, "x"},
      {missing, E_FAIL, false, ""},
      {Folder(), E_FAIL, false, ""},  // a folder is no file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.path.c_str()).ToUtf8());
    BstrHolder path(c.path.c_str());
    BstrHolder argument(L"");
    // The out-value starts at 7, so each case shows the host always writes 1 on S_OK and 0
    // otherwise.
    LONG loaded = 7;
    EXPECT_EQ(At<58>(host.Application(), path.Get(), argument.Get(), &loaded), c.result);
    EXPECT_EQ(loaded, c.result == S_OK ? 1 : 0);
    const standin::FileLoad& load = host.Files().Loads().back();
    EXPECT_EQ(load.path, c.path);
    EXPECT_EQ(load.readable, c.readable);
    EXPECT_EQ(load.content, c.content);
    EXPECT_EQ(load.result, c.result);
    EXPECT_FALSE(load.argumentNull);
    // Without the VARIANT setting, the host writes 4 bytes, the size of the LONG.
    EXPECT_EQ(load.valueBytes, 4u);
  }
  // No texts and no out-pointer: recorded, refused, nothing written.
  EXPECT_EQ(At<58>(host.Application(), BSTR{}, BSTR{}, static_cast<LONG*>(nullptr)), E_FAIL);
  // The call with all arguments null is still recorded, with an empty path and a null argument.
  // That makes five loads, and nothing is written because there is no out-pointer.
  EXPECT_EQ(host.Files().Loads().back().path, L"");
  EXPECT_TRUE(host.Files().Loads().back().argumentNull);
  EXPECT_EQ(host.Log().Lines().back(), "HostApplication.58(null,null,null)");
  EXPECT_EQ(host.Files().Loads().size(), 5u);
  EXPECT_EQ(host.Files().Loads().back().valueBytes, 0u);
}

// Told to, 58 writes a VT_I4 VARIANT of 1 or 0, all 24 bytes of it and nothing
// beyond, its unused bytes not zero; it notes whether the slot was empty before.
TEST_F(HostFileSide, LoadCanWriteAWholeVariant) {
  const std::wstring part = Make("part.dxf", "0\nEOF\n");
  const std::wstring refused = Make("refused.dxf", "x");
  host.Files().RefuseFile(refused);
  host.Files().SetLoadWritesVariant(true);
  struct Case {
    std::wstring path;
    unsigned char before;  // every byte of the slot
    HRESULT result;
  };
  const Case cases[] = {{part, 0, S_OK}, {refused, 0, E_FAIL}, {part, 0x11, S_OK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.path.c_str()).ToUtf8());
    // The 32-byte slot is 8 bytes larger than a VARIANT, so any write past byte 24 would change
    // bytes that must keep their fill value.
    unsigned char slot[32];
    std::memset(slot, c.before, sizeof slot);
    BstrHolder path(c.path.c_str());
    BstrHolder argument(L"");
    EXPECT_EQ(At<58>(host.Application(), path.Get(), argument.Get(), static_cast<void*>(slot)), c.result);
    uint16_t type = 0;
    int32_t value = -1;
    std::memcpy(&type, slot, sizeof type);
    std::memcpy(&value, slot + 8, sizeof value);
    // In a VARIANT, the first two bytes hold the type (3 is VT_I4), and the 32-bit value starts at
    // offset 8.
    EXPECT_EQ(type, 3) << "VT_I4";
    EXPECT_EQ(value, c.result == S_OK ? 1 : 0);
    for (size_t i = 2; i < 8; ++i) EXPECT_NE(slot[i], 0) << "reserved byte " << i;
    for (size_t i = 12; i < 24; ++i) EXPECT_NE(slot[i], 0) << "unused value byte " << i;
    for (size_t i = 24; i < sizeof slot; ++i) EXPECT_EQ(slot[i], c.before) << "byte " << i << " lies beyond it";
    const standin::FileLoad& load = host.Files().Loads().back();
    EXPECT_EQ(load.valueBytes, 24u);
    // Filling the slot with 0x11 instead of zeros makes the host report that the slot was not
    // empty.
    EXPECT_EQ(load.valueSlotEmpty, c.before == 0);
  }
  // A failing call writes nothing.
  host.InjectFault("HostApplication", 58, standin::Fault::Fail(E_FAIL));
  unsigned char slot[24] = {};
  BstrHolder path(part.c_str());
  EXPECT_EQ(At<58>(host.Application(), path.Get(), BSTR{}, static_cast<void*>(slot)), E_FAIL);
  for (unsigned char byte : slot) EXPECT_EQ(byte, 0);
  EXPECT_EQ(host.Files().Loads().size(), 3u);
}

// With no outcome set, the call at position 509 returns S_OK and writes error code 0. After
// SetExtractionOutcome, it returns E_FAIL and writes 4. The error starts at 9, so the first write
// of 0 can be seen.
TEST_F(HostFileSide, ExtractionAnswersAsToldAndRecordsItsArguments) {
  standin::Document& part = host.AddDocument(standin::DocumentKind::Part);
  HostDocument* doc = part.DocumentInterface();
  BstrHolder path(L"out.x_b");
  LONG error = 9;
  EXPECT_EQ(At<509>(doc, path.Get(), LONG{0}, SHORT{-1}, SHORT{-1}, &error), S_OK);
  EXPECT_EQ(error, 0);
  host.Files().SetExtractionOutcome(E_FAIL, 4);
  EXPECT_EQ(At<509>(doc, path.Get(), LONG{2}, SHORT{1}, SHORT{0}, &error), E_FAIL);
  EXPECT_EQ(error, 4);
  // A null path and a null error pointer still produce a log entry and an extraction record, with
  // errorOut false. The call returns E_FAIL.
  EXPECT_EQ(At<509>(doc, BSTR{}, LONG{0}, SHORT{0}, SHORT{0}, static_cast<LONG*>(nullptr)), E_FAIL);
  EXPECT_EQ(host.Log().Args("HostDocument", 509),
            (Lines{"\"out.x_b\",0,-1,-1,&", "\"out.x_b\",2,1,0,&", "null,0,0,0,null"}));
  ASSERT_EQ(host.Files().Extractions().size(), 3u);
  // The second record stores the document's id and each argument exactly as passed.
  const standin::SolidDataExtraction& second = host.Files().Extractions()[1];
  EXPECT_EQ(second.document, part.Id());
  EXPECT_EQ(second.path, L"out.x_b");
  EXPECT_EQ(second.option, 2);
  EXPECT_EQ(second.first, 1);
  EXPECT_EQ(second.second, 0);
  EXPECT_TRUE(second.errorOut);
  EXPECT_FALSE(host.Files().Extractions()[2].errorOut);
}

}  // namespace
