/*
 * Serves host objects from memory: bodies of grid triangles split into faces, parts holding
 * bodies, a four-component assembly over two parts, and a chain of links. Each interface is a
 * record whose first word points at a table of 1024 slots that trap unless set, with its owner and
 * a reference counter beside it; the table entries cast the record back to its owner to answer.
 * Interfaces handed out by calls raise the counter the record points at, AddRef and Release move
 * it, and References() gives the balance for a test to check. The Interface() accessors hand out
 * without counting, and host strings go through HostString so InHostCall() can flag their
 * allocation.
 */
#include "memory_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

namespace memoryhost {

namespace {
// A plain global, not per thread: true only for the span of the SysAllocString call in HostString.
bool g_inHostCall = false;
// A host string, made with the host's allocations marked as its own.
BSTR HostString(const std::wstring& text) {
  // Cleared right after, so only the string's own allocation is flagged as the host's.
  g_inHostCall = true;
  BSTR s = SysAllocString(text.c_str());
  g_inHostCall = false;
  return s;
}
}  // namespace

// Lets code outside this file tell the host's string allocations from others while they happen.
bool InHostCall() { return g_inHostCall; }

namespace {

// Entries per table; the highest position set here is 321, in the assembly document table.
constexpr int kTableSize = 1024;

// Fills every position no role sets, so a call there stops the test at once.
HRESULT STDMETHODCALLTYPE Trap(void*) { __builtin_trap(); }

// Two words before the entries, as the Itanium C++ ABI lays out a virtual table,
// so that sanitizer type checks see an object of the role's type.
struct Table {
  // Entries() computes the start from slots instead of storing a pointer, so a Table copied out of
  // a chained Set expression still points into its own storage.
  void* slots[kTableSize + 2];
  explicit Table(const std::type_info& type) {
    slots[0] = nullptr;
    slots[1] = const_cast<void*>(static_cast<const void*>(&type));
    for (int i = 0; i < kTableSize; ++i) slots[2 + i] = reinterpret_cast<void*>(&Trap);
  }
  // Takes any function pointer type, so entries whose first parameter is Node* or Object* can be
  // stored alike; returns the table for chaining.
  template <class F>
  Table& Set(int position, F entry) {
    slots[2 + position] = reinterpret_cast<void*>(entry);
    return *this;
  }
  void* const* Entries() const { return slots + 2; }
};

}  // namespace

// Rounds to a square grid of g by g cells of two triangles each: 200 gives g 10 and 200 triangles,
// 7 gives sqrt(3.5) rounded to 2 and 8 triangles, and 0 still gives g 1 and 2 triangles.
Body::Body(int triangles, int perFace) {
  const int g = std::max(1, static_cast<int>(std::lround(std::sqrt(triangles / 2.0))));
  m_triangles = 2 * g * g;
  // Nine floats per triangle: three corners of three coordinates.
  m_corners.reserve(9 * static_cast<size_t>(m_triangles));
  // Corners lie on a 0.001 grid with a small height that varies with (i * i + j * j) % 7, so the
  // mesh is not flat.
  auto corner = [&](int i, int j) {
    m_corners.push_back(0.001f * static_cast<float>(i));
    m_corners.push_back(0.001f * static_cast<float>(j));
    m_corners.push_back(0.0001f * static_cast<float>((i * i + j * j) % 7));
  };
  // Both triangles of a cell share its diagonal from (i, j) to (i + 1, j + 1) and run
  // counterclockwise seen from above.
  for (int j = 0; j < g; ++j)
    for (int i = 0; i < g; ++i) {
      corner(i, j), corner(i + 1, j), corner(i + 1, j + 1);
      corner(i, j), corner(i + 1, j + 1), corner(i, j + 1);
    }
  // m_first holds the first triangle of each face and ends with m_triangles, so face f covers
  // m_first[f] up to m_first[f + 1]; 8 triangles with perFace 3 give 0, 3, 6, 8, faces of 3, 3 and
  // 2 triangles.
  for (int t = 0; t < m_triangles; t += perFace) m_first.push_back(t);
  m_first.push_back(m_triangles);

  // Static, so every Body shares one pair of tables, built by the first constructor.
  static Table bodyTable = Table(typeid(HostBody))
                               .Set(0, &QueryInterface)
                               .Set(1, &AddRef)
                               .Set(2, &Release)
                               .Set(8, &FirstFace)
                               .Set(173, &Name);
  static Table faceTable = Table(typeid(HostFace))
                               .Set(0, &QueryInterface)
                               .Set(1, &AddRef)
                               .Set(2, &Release)
                               .Set(18, &NextFace)
                               .Set(46, &Corners)
                               .Set(48, &Count);
  // Face -1 marks the body's own record; each face record keeps its index for NextFace, Count and
  // Corners. All of them hold this, so the Body must stay at its address while its interfaces are
  // in use.
  m_body = Object{bodyTable.Entries(), this, -1};
  m_faces.resize(m_first.size() - 1);
  for (size_t f = 0; f < m_faces.size(); ++f) m_faces[f] = Object{faceTable.Entries(), this, static_cast<int>(f)};
}

// Hands out the body without counting; Give counts one reference.
HostBody* Body::Interface() { return reinterpret_cast<HostBody*>(&m_body); }
HostBody* Body::Give() {
  ++m_refs;
  return Interface();
}
int64_t Body::References() const { return m_refs; }

// An index outside the faces gives null without touching m_refs, which is how a NextFace walk ends
// after the last face.
HostFace* Body::Give(int face) {
  if (face < 0 || face >= static_cast<int>(m_faces.size())) return nullptr;
  ++m_refs;
  return reinterpret_cast<HostFace*>(&m_faces[static_cast<size_t>(face)]);
}

HRESULT STDMETHODCALLTYPE Body::FirstFace(Object* self, HostFace** face) {
  *face = self->body->Give(0);
  return S_OK;
}
// Still S_OK at the end; the null pointer is what tells the caller there is no next face.
HRESULT STDMETHODCALLTYPE Body::NextFace(Object* self, HostFace** next) {
  *next = self->body->Give(self->face + 1);
  return S_OK;
}
// Triangles in this face, the difference of two consecutive m_first entries.
HRESULT STDMETHODCALLTYPE Body::Count(Object* self, LONG* count) {
  const auto& first = self->body->m_first;
  *count = first[static_cast<size_t>(self->face) + 1] - first[static_cast<size_t>(self->face)];
  return S_OK;
}
// Ignores its count argument and copies 9 floats per triangle of the face, so the buffer must hold
// 9 * Count floats, 27 for a face of 3 triangles.
HRESULT STDMETHODCALLTYPE Body::Corners(Object* self, LONG, float* corners) {
  const auto& first = self->body->m_first;
  const size_t from = 9 * static_cast<size_t>(first[static_cast<size_t>(self->face)]);
  const size_t to = 9 * static_cast<size_t>(first[static_cast<size_t>(self->face) + 1]);
  std::memcpy(corners, self->body->m_corners.data() + from, (to - from) * sizeof(float));
  return S_OK;
}
// This host keeps no copy of the string it hands out.
HRESULT STDMETHODCALLTYPE Body::Name(Object* self, BSTR* name) {
  *name = HostString(self->body->m_name);
  return S_OK;
}
// The body and all its faces share m_refs, so a reference taken on a face can be given back
// through any of them.
ULONG STDMETHODCALLTYPE Body::AddRef(Object* self) { return static_cast<ULONG>(++self->body->m_refs); }
ULONG STDMETHODCALLTYPE Body::Release(Object* self) { return static_cast<ULONG>(--self->body->m_refs); }
HRESULT STDMETHODCALLTYPE Body::QueryInterface(Object*, const IID&, void** out) {
  *out = nullptr;
  return E_NOINTERFACE;
}

// --- parts and assemblies ----------------------------------------------------------

namespace {

// Compares the raw bytes of the two GUIDs.
bool SameId(const IID& a, const IID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Counts the reference on the counter the node points at, which is its owner's, and hands the node
// out as the role's interface.
template <class Role>
Role* Give(Node& node) {
  ++*node.refs;
  return reinterpret_cast<Role*>(&node);
}

}  // namespace

// The entries of the part, assembly, enumerator, component and chain tables; each gets its node as
// first argument and reaches its owner through owner.
struct Entries {
  static ULONG STDMETHODCALLTYPE AddRef(Node* self) { return static_cast<ULONG>(++*self->refs); }
  static ULONG STDMETHODCALLTYPE Release(Node* self) { return static_cast<ULONG>(--*self->refs); }
  static HRESULT STDMETHODCALLTYPE NoInterface(Node*, const IID&, void** out) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Writes 2 for every part and assembly document.
  static HRESULT STDMETHODCALLTYPE Unit(Node*, LONG* unit) {
    *unit = 2;
    return S_OK;
  }

  // A part's document and part roles.
  static HRESULT STDMETHODCALLTYPE PartRoles(Node* self, const IID& iid, void** out) {
    Part& p = *static_cast<Part*>(self->owner);
    *out = SameId(iid, IID_HostDocument)       ? static_cast<void*>(Give<HostDocument>(p.m_doc))
           : SameId(iid, IID_HostPartDocument) ? static_cast<void*>(Give<HostPartDocument>(p.m_part))
                                               : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  static HRESULT STDMETHODCALLTYPE Title(Node* self, BSTR* title) {
    *title = HostString(static_cast<Part*>(self->owner)->m_title);
    return S_OK;
  }
  // The caller's buffer must hold 9 doubles.
  static HRESULT STDMETHODCALLTYPE Material(Node*, double* values) {
    const double grey[9] = {0.5, 0.5, 0.5, 0, 0, 0, 0, 0, 0};
    std::copy(grey, grey + 9, values);
    return S_OK;
  }
  // Type 0 enumerates the part's bodies, type 1 an empty list, and any other type gives null and
  // E_INVALIDARG; the VARIANT_BOOL is ignored.
  static HRESULT STDMETHODCALLTYPE PartBodies(Node* self, LONG type, VARIANT_BOOL, HostBodyEnumerator** out) {
    Part& p = *static_cast<Part*>(self->owner);
    *out = Enumerate(p.m_enumerators, type, type == 0 ? p.m_bodyList : None());
    return *out ? S_OK : E_INVALIDARG;
  }
  // Each owner has one enumerator record per type, so a new enumeration of a type rewinds the one
  // handed out before it.
  static HostBodyEnumerator* Enumerate(Node* enumerators, LONG type, const std::vector<Body*>& bodies) {
    if (type != 0 && type != 1) return nullptr;
    Node& e = enumerators[type];
    e.bodies = &bodies;
    e.next = 0;
    return Give<HostBodyEnumerator>(e);
  }
  // Fills up to count slots, each holding a counted reference on that body, and gives S_FALSE when
  // it runs short: with 3 bodies and count 2, the first call returns 2 and S_OK, the next 1 and
  // S_FALSE.
  static HRESULT STDMETHODCALLTYPE NextBody(Node* self, LONG count, HostBody** bodies, LONG* fetched) {
    LONG given = 0;
    for (; given < count && self->next < self->bodies->size(); ++given)
      bodies[given] = (*self->bodies)[self->next++]->Give();
    if (fetched) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }

  // An assembly's document and assembly roles, its tree and its components.
  static HRESULT STDMETHODCALLTYPE AssemblyRoles(Node* self, const IID& iid, void** out) {
    Assembly& a = *static_cast<Assembly*>(self->owner);
    *out = SameId(iid, IID_HostDocument)           ? static_cast<void*>(Give<HostDocument>(a.m_doc))
           : SameId(iid, IID_HostAssemblyDocument) ? static_cast<void*>(Give<HostAssemblyDocument>(a.m_assembly))
                                                   : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  // Accepts the call and does nothing.
  static HRESULT STDMETHODCALLTYPE Resolve(Node*, LONG, void*) { return S_OK; }
  static HRESULT STDMETHODCALLTYPE Tree(Node* self, HostComponentTree** tree) {
    *tree = Give<HostComponentTree>(static_cast<Assembly*>(self->owner)->m_tree);
    return S_OK;
  }
  // Component 0 is the root.
  static HRESULT STDMETHODCALLTYPE RootOf(Node* self, HostComponent** root) {
    *root = Give<HostComponent>(static_cast<Assembly*>(self->owner)->m_components[0].face);
    return S_OK;
  }
  // Component records carry their Component as owner, not the Assembly.
  static Assembly::Component& Of(Node* self) { return *static_cast<Assembly::Component*>(self->owner); }
  // Writes one counted reference per child, so the caller's array must hold ChildCount entries.
  static HRESULT STDMETHODCALLTYPE Children(Node* self, HostComponent** children) {
    for (Assembly::Component* c : Of(self).children) *children++ = Give<HostComponent>(c->face);
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE ChildCount(Node* self, LONG* count) {
    *count = static_cast<LONG>(Of(self).children.size());
    return S_OK;
  }
  // Copies all 16 values of the component's transform.
  static HRESULT STDMETHODCALLTYPE Transform(Node* self, double* values) {
    std::copy(Of(self).transform.begin(), Of(self).transform.end(), values);
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE NoMaterial(Node*, double*) { return E_FAIL; }
  // Give uses the node's own counter, so the part's document is counted on the part's m_refs, not
  // the assembly's; a component without a part gives null with S_OK.
  static HRESULT STDMETHODCALLTYPE Document(Node* self, HostDocument** doc) {
    Part* part = Of(self).part;
    *doc = part ? Give<HostDocument>(part->m_doc) : nullptr;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE ComponentName(Node* self, BSTR* name) {
    *name = HostString(Of(self).name);
    return S_OK;
  }
  // Only a component with a part lists bodies, and only for type 0; the enumerators are the
  // component's own and count on the assembly.
  static HRESULT STDMETHODCALLTYPE ComponentBodies(Node* self, LONG type, HostBodyEnumerator** out) {
    Assembly::Component& c = Of(self);
    *out = Enumerate(c.enumerators, type, c.part && type == 0 ? c.part->m_bodyList : None());
    return *out ? S_OK : E_INVALIDARG;
  }
  // A static empty list, so an enumerator may keep its address.
  static const std::vector<Body*>& None() {
    static const std::vector<Body*> none;
    return none;
  }

  // The chain's objects, which answer every chain position.
  static Chain& ChainOf(Node* self) { return *static_cast<Chain*>(self->owner); }
  // First hands out the front link; Second and Third hand out the fixed m_second and m_third
  // records.
  static HRESULT STDMETHODCALLTYPE First(Node* self, IDispatch** out) {
    *out = Give<IDispatch>(ChainOf(self).m_links.front());
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE Second(Node* self, IDispatch** out) {
    *out = Give<IDispatch>(ChainOf(self).m_second);
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE Third(Node* self, IDispatch** out) {
    *out = Give<IDispatch>(ChainOf(self).m_third);
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE CountOne(Node*, LONG* count) {
    *count = 1;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE Mark(Node* self, void*) {
    ++ChainOf(self).m_marks;
    return S_OK;
  }
  // Link i stores i in next, so this gives link i + 1, and null after the last link.
  static HRESULT STDMETHODCALLTYPE NextLink(Node* self, IDispatch** slot) {
    std::vector<Node>& links = ChainOf(self).m_links;
    *slot = self->next + 1 < links.size() ? Give<IDispatch>(links[self->next + 1]) : nullptr;
    return S_OK;
  }
  // One table serves every record of a chain, so any of them answers every chain position.
  static const Table& ChainTable() {
    static const Table t = Table(typeid(IDispatch))
                               .Set(0, &NoInterface).Set(1, &AddRef).Set(2, &Release)
                               .Set(8, &NextLink).Set(9, &Mark).Set(10, &Third).Set(21, &First)
                               .Set(25, &CountOne).Set(92, &Second);
    return t;
  }

  static const Table& PartDocTable() {
    static const Table t = Table(typeid(HostDocument))
                               .Set(0, &PartRoles).Set(1, &AddRef).Set(2, &Release)
                               .Set(13, &Unit).Set(90, &Title);
    return t;
  }
  static const Table& PartTable() {
    static const Table t = Table(typeid(HostPartDocument))
                               .Set(0, &PartRoles).Set(1, &AddRef).Set(2, &Release)
                               .Set(88, &Material).Set(141, &PartBodies);
    return t;
  }
  // Shared by the enumerators of parts and components.
  static const Table& EnumeratorTable() {
    static const Table t = Table(typeid(HostBodyEnumerator))
                               .Set(0, &NoInterface).Set(1, &AddRef).Set(2, &Release).Set(3, &NextBody);
    return t;
  }
  static const Table& AssemblyDocTable() {
    static const Table t = Table(typeid(HostDocument))
                               .Set(0, &AssemblyRoles).Set(1, &AddRef).Set(2, &Release)
                               .Set(13, &Unit).Set(321, &Tree);
    return t;
  }
  static const Table& AssemblyTable() {
    static const Table t = Table(typeid(HostAssemblyDocument))
                               .Set(0, &AssemblyRoles).Set(1, &AddRef).Set(2, &Release).Set(62, &Resolve);
    return t;
  }
  static const Table& TreeTable() {
    static const Table t = Table(typeid(HostComponentTree))
                               .Set(0, &NoInterface).Set(1, &AddRef).Set(2, &Release).Set(32, &RootOf);
    return t;
  }
  static const Table& ComponentTable() {
    static const Table t = Table(typeid(HostComponent))
                               .Set(0, &NoInterface).Set(1, &AddRef).Set(2, &Release)
                               .Set(8, &Children).Set(9, &ChildCount).Set(11, &Transform)
                               .Set(16, &NoMaterial).Set(31, &Document).Set(69, &ComponentName)
                               .Set(119, &ComponentBodies);
    return t;
  }
};

// Each body is heap-held so its records keep their address as m_bodies grows; m_bodyList holds the
// same bodies as raw pointers for enumerating, named Body1, Body2 and so on.
Part::Part(const wchar_t* title, int bodies, int triangles, int perFace) : m_title(std::wstring(title) + L".SLDPRT") {
  for (int i = 0; i < bodies; ++i) {
    m_bodies.push_back(std::make_unique<Body>(triangles, perFace));
    m_bodies.back()->SetName((L"Body" + std::to_wstring(i + 1)).c_str());
    m_bodyList.push_back(m_bodies.back().get());
  }
  // The document, part and enumerator records all count on m_refs.
  m_doc = Node{Entries::PartDocTable().Entries(), this, &m_refs};
  m_part = Node{Entries::PartTable().Entries(), this, &m_refs};
  for (Node& e : m_enumerators) e = Node{Entries::EnumeratorTable().Entries(), this, &m_refs};
}

HostPartDocument* Part::Interface() { return reinterpret_cast<HostPartDocument*>(&m_part); }
HostDocument* Part::DocumentInterface() { return reinterpret_cast<HostDocument*>(&m_doc); }
// The part's own balance plus every body's.
int64_t Part::References() const {
  int64_t n = m_refs;
  for (const auto& b : m_bodies) n += b->References();
  return n;
}

// Four components: a root without part, A and C over one, B over two; the root holds A and B and B
// holds C, so part one is reached twice.
Assembly::Assembly(Part& one, Part& two) {
  const wchar_t* names[4] = {L"", L"A", L"B", L"C"};
  Part* parts[4] = {nullptr, &one, &two, &one};
  for (int i = 0; i < 4; ++i) {
    Component& c = m_components[i];
    c.name = names[i];
    c.part = parts[i];
    // The components differ only in the tenth value, 0.1 * i.
    c.transform = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.1 * i, 0, 0, 1, 0, 0, 0};
    // Component and enumerator records take the Component as owner but all count on the assembly's
    // m_refs.
    c.face = Node{Entries::ComponentTable().Entries(), &c, &m_refs};
    for (Node& e : c.enumerators) e = Node{Entries::EnumeratorTable().Entries(), &c, &m_refs};
  }
  m_components[0].children = {&m_components[1], &m_components[2]};
  m_components[2].children = {&m_components[3]};
  m_doc = Node{Entries::AssemblyDocTable().Entries(), this, &m_refs};
  m_assembly = Node{Entries::AssemblyTable().Entries(), this, &m_refs};
  m_tree = Node{Entries::TreeTable().Entries(), this, &m_refs};
}

HostDocument* Assembly::DocumentInterface() { return reinterpret_cast<HostDocument*>(&m_doc); }
HostAssemblyDocument* Assembly::Interface() { return reinterpret_cast<HostAssemblyDocument*>(&m_assembly); }
// Root() and B() hand out without counting.
HostComponent* Assembly::Root() { return reinterpret_cast<HostComponent*>(&m_components[0].face); }
HostComponent* Assembly::B() { return reinterpret_cast<HostComponent*>(&m_components[2].face); }
int64_t Assembly::References() const { return m_refs; }

Chain::Chain(int links) {
  const Node node{Entries::ChainTable().Entries(), this, &m_refs};
  // Fewer than one link still gives one.
  m_links.assign(static_cast<size_t>(links < 1 ? 1 : links), node);
  // Each link's next is its own index, which NextLink uses to step on.
  for (size_t i = 0; i < m_links.size(); ++i) m_links[i].next = i;
  m_start = m_second = m_third = node;
}

// Hands out m_start without counting a reference.
IDispatch* Chain::Interface() { return reinterpret_cast<IDispatch*>(&m_start); }

}  // namespace memoryhost
