#include "HostFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "CString.h"
#include "StandInHost.h"

namespace standin {
namespace {

std::wstring TextOf(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// The whole file, or false when it cannot be opened or read to its end (a folder
// opens on Linux but does not read).
bool ReadWholeFile(const std::wstring& path, std::string& content) {
  if (path.empty()) return false;
#ifdef _WIN32
  FILE* file = _wfopen(path.c_str(), L"rb");
#else
  FILE* file = std::fopen(CString(path).ToUtf8().c_str(), "rb");  // the file system takes UTF-8
#endif
  if (!file) return false;
  char chunk[4096];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) content.append(chunk, n);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

// Writes a VT_I4 VARIANT through value, all 24 bytes of it; the bytes an I4 leaves
// unused carry what a host copying its own VARIANT may leave there, not zeros, so a
// write past a narrower slot changes what lies beyond it. True when the slot was
// empty (all zero) beforehand.
bool WriteVariant(void* value, int32_t number) {
  static constexpr unsigned char kZeros[kVariantBytes] = {};
  const bool wasEmpty = std::memcmp(value, kZeros, sizeof kZeros) == 0;
  WriteVariantI4(value, number, 0xA5);
  return wasEmpty;
}

}  // namespace

HostFiles& HostFiles::Of(Face* face) { return static_cast<StandInHost&>(face->owner->Core()).Files(); }

STANDIN_ENTRY HRESULT STDMETHODCALLTYPE HostFiles::AppLoadFile(Face* self, BSTR path, BSTR argument, void* value) {
  CallScope call(self, 58);
  call.Args(static_cast<const OLECHAR*>(path), static_cast<const OLECHAR*>(argument), OutArg{value});
  // The value's type is the host's own: a failing call leaves it as it was.
  if (call.Faulted()) return call.Result();
  HostFiles& files = Of(self);
  FileLoad load;
  load.path = TextOf(path);
  load.argument = TextOf(argument);
  load.argumentNull = argument == nullptr;
  load.readable = ReadWholeFile(load.path, load.content);
  load.result = load.readable && !files.m_refused.count(load.path) ? S_OK : E_FAIL;
  const LONG loaded = load.result == S_OK ? 1 : 0;
  if (value && files.m_loadWritesVariant) {
    load.valueSlotEmpty = WriteVariant(value, loaded);
    load.valueBytes = kVariantBytes;
  } else if (value) {
    std::memcpy(value, &loaded, sizeof loaded);
    load.valueBytes = sizeof loaded;
  }
  files.m_loads.push_back(load);
  return call.Return(load.result);
}

STANDIN_ENTRY HRESULT STDMETHODCALLTYPE HostFiles::DocExtractSolidData(Face* self, BSTR path, LONG option, SHORT first,
                                                                      SHORT second, LONG* error) {
  CallScope call(self, 509);
  call.Args(static_cast<const OLECHAR*>(path), option, first, second, OutArg{error});
  if (call.Faulted(error)) return call.Result();
  HostFiles& files = Of(self);
  files.m_extractions.push_back({self->ObjectId(), TextOf(path), option, first, second, error != nullptr});
  if (error) *error = files.m_extractionError;
  return call.Return(files.m_extractionResult);
}

}  // namespace standin
