// A body for benchmarks: its faces and their triangles are held in memory, made
// before any call, and handed out by body method 8 and face methods 48, 46 and 18
// without allocating; body and face references are counted, not acted on. For the
// memory test, parts of such bodies and an assembly of them, likewise made before
// any call; the only thing they allocate is a title or a name asked for, a BSTR,
// which comes from the C heap while InHostCall() is true, so that a test that
// fails allocations can leave the host's own alone.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HostContract.h"

namespace memoryhost {

// True while the host makes a string it hands out.
bool InHostCall();

class Body {
 public:
  // A grid of about `triangles` triangles, shared corners given once per triangle as
  // a tessellator gives them, in faces of `perFace` triangles (the last may have fewer).
  Body(int triangles, int perFace);
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;
  HostBody* Interface();
  int Triangles() const { return m_triangles; }
  int64_t References() const;  // handed out less released
  // Body method 173 gives this name; "Body" unless set.
  void SetName(const wchar_t* name) { m_name = name; }
  // The interface with one reference for the client.
  HostBody* Give();

 private:
  struct Object {
    void* const* vtbl;
    Body* body;
    int face;
  };
  static HRESULT STDMETHODCALLTYPE FirstFace(Object* self, HostFace** face);
  static HRESULT STDMETHODCALLTYPE NextFace(Object* self, HostFace** next);
  static HRESULT STDMETHODCALLTYPE Count(Object* self, LONG* count);
  static HRESULT STDMETHODCALLTYPE Corners(Object* self, LONG option, float* corners);
  static HRESULT STDMETHODCALLTYPE Name(Object* self, BSTR* name);
  static ULONG STDMETHODCALLTYPE AddRef(Object* self);
  static ULONG STDMETHODCALLTYPE Release(Object* self);
  static HRESULT STDMETHODCALLTYPE QueryInterface(Object* self, const IID&, void** out);
  HostFace* Give(int face);

  int m_triangles = 0;
  std::vector<float> m_corners;  // 9 per triangle
  std::vector<int> m_first;      // first triangle of each face, and the end
  std::vector<Object> m_faces;
  Object m_body;
  int64_t m_refs = 0;
  std::wstring m_name = L"Body";
};

// One interface of a part, an assembly or a component; its references go to the
// balance of what it belongs to.
struct Node {
  void* const* vtbl;
  void* owner;
  int64_t* refs;
  const std::vector<Body*>* bodies = nullptr;  // an enumerator's bodies
  size_t next = 0;                             // and the next of them
};

// A part titled "<title>.SLDPRT" with `bodies` bodies of body-type code 0, named
// Body1, Body2 ..., each a Body(triangles, perFace); grey material values.
// Answers document 13 (unit 2), 90, QueryInterface between its document and part
// roles, part 88 and 141, and enumerator 3.
class Part {
 public:
  Part(const wchar_t* title, int bodies, int triangles, int perFace);
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;
  HostPartDocument* Interface();
  HostDocument* DocumentInterface();
  const std::vector<Body*>& Bodies() const { return m_bodyList; }
  int64_t References() const;  // the part's, its enumerators' and its bodies'

 private:
  friend struct Entries;
  std::wstring m_title;
  std::vector<std::unique_ptr<Body>> m_bodies;
  std::vector<Body*> m_bodyList;
  Node m_doc, m_part, m_enumerators[2];
  int64_t m_refs = 0;
};

// An assembly whose root component (no bodies) has the children A, a component of
// `one`, and B, of `two`; B has the child C, of `one`. Each is placed by a
// translation of its own, without material values. Answers document 13, 321 and
// QueryInterface for the assembly role, assembly 62, tree 32, component 8, 9, 11,
// 16, 31, 69 and 119, and enumerator 3.
class Assembly {
 public:
  Assembly(Part& one, Part& two);
  Assembly(const Assembly&) = delete;
  Assembly& operator=(const Assembly&) = delete;
  HostDocument* DocumentInterface();
  HostAssemblyDocument* Interface();
  HostComponent* Root();
  HostComponent* B();
  int64_t References() const;  // the assembly's and its components', not the parts'

  struct Component {
    std::wstring name;
    Part* part = nullptr;
    std::array<double, 16> transform{};
    std::vector<Component*> children;
    Node face{}, enumerators[2]{};
  };

 private:
  friend struct Entries;
  Component m_components[4];  // the root, A, B, C
  Node m_doc, m_assembly, m_tree;
  int64_t m_refs = 0;
};

// A chain for the chain walk: method 21 of Interface() gives the first of `links`
// links, each link's method 8 the next (null after the last) and its method 92 an
// object whose method 10 gives one whose method 25 counts 1, so every link is
// marked (method 9).
class Chain {
 public:
  explicit Chain(int links);
  Chain(const Chain&) = delete;
  Chain& operator=(const Chain&) = delete;
  IDispatch* Interface();
  int Marks() const { return m_marks; }
  int64_t References() const { return m_refs; }

 private:
  friend struct Entries;
  std::vector<Node> m_links;  // Node::next: the link's place
  Node m_start, m_second, m_third;
  int m_marks = 0;
  int64_t m_refs = 0;
};

}  // namespace memoryhost
