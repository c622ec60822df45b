#include "ZTKSWUtils.h"

#include <climits>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

#include "ComHolders.h"

namespace {

// The module's own text; the geometry module keeps a separate one.
CString LastErrorText;

const wchar_t kNotLoaded[] = L"Unable to load DXF file\n";

bool IsBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// The two characters are equal without regard to case.
bool SameIgnoringCase(wchar_t a, wchar_t b) {
  if (a == b) return true;
#ifdef _WIN32
  // The file system's own comparison: its search folds more than ASCII letters.
  return CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
#else
  auto fold = [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; };
  return fold(a) == fold(b);
#endif
}

// True when all of name matches pattern: "*" stands for any run of characters,
// none included, "?" for any one character, every other character for itself
// without regard to case.
bool MatchesWildcards(const wchar_t* name, const wchar_t* pattern) {
  // On a mismatch the last "*" takes one character more and the match goes on from
  // there; earlier ones need not, so the work stays within length times length.
  const wchar_t* star = nullptr;
  const wchar_t* starEnd = nullptr;  // where in name the run of that "*" ends
  while (*name) {
    if (*pattern == L'*') {
      star = pattern++;
      starEnd = name;
    } else if (*pattern && (*pattern == L'?' || SameIgnoringCase(*name, *pattern))) {
      ++name;
      ++pattern;
    } else if (star) {
      pattern = star + 1;
      name = ++starEnd;
    } else {
      return false;
    }
  }
  while (*pattern == L'*') ++pattern;
  return *pattern == 0;
}

}  // namespace

namespace ZTKSWUtils {

CString GetLastErrorText() { return LastErrorText; }

void SetLastErrorText(const CString& text) { LastErrorText = text; }

int DecimalToInt(const wchar_t* text) {
  if (!text) return 0;
  const wchar_t* c = text;
  while (IsBlank(*c)) ++c;
  bool negative = false;
  if (*c == L'+' || *c == L'-') negative = *c++ == L'-';
  // Accumulate in 64 bits and stop growing once past int's range.
  int64_t value = 0;
  for (; *c >= L'0' && *c <= L'9'; ++c) {
    if (value <= int64_t{INT_MAX} + 1) value = value * 10 + (*c - L'0');
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool MatchesDXFPattern(const wchar_t* name, const wchar_t* fileName) {
  if (!name) return false;
  CString pattern;
  pattern.Format(L"%s*.dxf", fileName ? fileName : L"");
  return MatchesWildcards(name, pattern);
}

}  // namespace ZTKSWUtils

int GetSWVersionIndex(HostApplication* app) {
  if (!app) return 0;
  BstrHolder revision;
  HostOp::RevisionNumber(app, revision.Out());  // the result is not judged: no text reads as empty
  const CString text = CString::FromBSTR(revision.Get());
  revision.Reset();
  const int dot = text.Find(L'.');
  const CString major = dot >= 0 ? text.Left(dot) : CString();
  const int number = ZTKSWUtils::DecimalToInt(major);
  return number >= 16 && number <= 21 ? number - 7 : 0;
}

HWND GetSWMainWindow(HostApplication* app) {
  if (!app) return nullptr;
  CountedPtr<HostFrame> frame;
  // A frame handed out with a failure is still released, by the holder.
  if (HostOp::Frame(app, frame.Out()) != S_OK || !frame) return nullptr;
  LONG handle = 0;
  const HRESULT hr = HostOp::WindowHandle(frame.Get(), &handle);
  frame.Reset();
  if (hr != S_OK) return nullptr;
  return reinterpret_cast<HWND>(static_cast<LONG_PTR>(handle));
}

BOOL LoadDXFFile(HostApplication* app, const CString& path) {
  if (app) {
    BstrHolder file(path);
    BstrHolder argument(L"");
    HostUnreadValue ignored;
    if (HostOp::LoadFile(app, file.Get(), argument.Get(), &ignored) == S_OK) return TRUE;
  }
  ZTKSWUtils::SetLastErrorText(kNotLoaded);
  return FALSE;
}

BOOL SetDocumentUnits(HostDocument* doc, int unitsIndex, double* scale) {
  static constexpr double kScales[5] = {0.001, 0.01, 1.0, 0.0254, 12 * 0.0254};
  if (scale) *scale = 1.0;
  if (unitsIndex < 0 || unitsIndex > 4) return TRUE;
  if (doc) HostOp::SetUnits(doc, static_cast<LONG>(unitsIndex));  // its result goes unnoticed
  if (scale) *scale = kScales[unitsIndex];
  return TRUE;
}
