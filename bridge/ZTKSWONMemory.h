// Memory running out inside the module. Each text for it is made when the module
// loads, and storing one only points at it: with memory gone, copying a text
// could fail again and throw out of the handler, across the host's call.
#pragma once

#include <new>
#include <utility>

#include "CString.h"

namespace ZTKSWON {

// Makes `text`, which must live as long as the module, the module's last-error
// text until the next SetLastErrorText.
void SetNoMemoryText(const CString& text) noexcept;

// The text of the sketch builders: points, curves, and the curves of surfaces
// and breps drawn as sketch entities.
extern const CString SketchNoMemoryText;

// The result of `work`, or `failure` with `text` stored when memory runs out on
// the way: the exception must not cross the host's call.
template <class Result, class Work>
Result GuardMemory(const CString& text, Result failure, Work&& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    SetNoMemoryText(text);
    return failure;
  }
}

// GuardMemory for the sketch builders: 0 with their text.
template <class Work>
auto GuardSketch(Work&& work) -> decltype(work()) {
  return GuardMemory(SketchNoMemoryText, decltype(work()){0}, std::forward<Work>(work));
}

}  // namespace ZTKSWON
