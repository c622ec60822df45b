// Host bodies, parts, assembly components and documents read back as meshes,
// through a stand-in host that the fuzzer's first bytes build: one to three parts,
// each with a title, material values, null bodies among its bodies (before each
// one, for ever after the last, the last one again for ever) and up to three
// bodies of up to three faces of up to three triangles, whose corners may be any
// floats (NaN, infinities, huge and tiny values, repeated corners) and whose face
// chain may lead back; an assembly of up to twelve components with documents,
// names, placements and material values, and up to three further edges (a
// component below itself or below two parents); maybe a drawing; the active
// document; whole VARIANTs for the values nobody reads; a chain of up to six
// objects that may lead back. Every later byte decides one host call: it
// succeeds, fails, hands out null or fails after its work.
//
// Each run calls every reader twice: with the host letting every call be, then
// under the fuzzer's whims. The host's answers are recorded call by call, and the
// meshes due are worked out from them and from what the stand-in holds. Findings:
// a result other than 0 and 1 where a BOOL is due, or other than the answers call
// for; calls out of their order; meshes other than due (their triangles, corners,
// colour entries, names); a mesh that is not valid or not of triangles, or whose
// vertices at one location were not merged; names out of step with the meshes;
// outputs changed by a call that is to leave them as they were; and any reference
// left or released too often.
// A walk that would not end shows as a timeout or as memory running out.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ByteReader.h"
#include "HostWhims.h"
#include "StandInHost.h"
#include "ZTKSWON.h"
#include "opennurbs.h"

namespace {

using fuzzinput::Reader;
using standin::Body;
using standin::Component;
using standin::Document;
using standin::DocumentKind;
using standin::Fault;

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "fuzz_hostmeshes: %s\n", what.c_str());
  std::abort();
}

std::string Utf8(const std::wstring& text) { return CString(text.c_str()).ToUtf8(); }

void CheckBool(const char* reader, BOOL result) {
  if (result != 0 && result != 1) Finding(std::string(reader) + " gave " + std::to_string(result));
}

// --- the host from the bytes ------------------------------------------------------------

// A corner coordinate: a small whole number for most bytes, so that triangles are
// often real ones and share corners; else a telling value, or four raw bytes after
// 0xFF.
float Float(Reader& in) {
  static const float kValues[] = {0.0f,
                                  -0.0f,
                                  1.0f,
                                  -1.0f,
                                  0.5f,
                                  1e-3f,
                                  std::numeric_limits<float>::denorm_min(),
                                  std::numeric_limits<float>::min(),
                                  std::numeric_limits<float>::max(),
                                  -std::numeric_limits<float>::max(),
                                  1e30f,
                                  16777216.0f,
                                  std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity()};
  const uint8_t b = in.Byte();
  if (b == 0xFF) {
    uint8_t raw[4];
    for (uint8_t& r : raw) r = in.Byte();
    float v;
    std::memcpy(&v, raw, sizeof v);
    return v;
  }
  if (b >= 0x80) return static_cast<float>(b & 0x0F) - 4.0f;
  return kValues[b % (sizeof kValues / sizeof kValues[0])];
}

// A material value or a placement value: a fraction from -0.5 to 1.375 for most
// bytes; else a telling value.
double Double(Reader& in) {
  static const double kValues[] = {0.0, 1.0, -1.0, 0.5, 0.25, 2.0, 1e-4, 1e9, 1e300, -1e300, -0.0, 1e-310, 0.999,
                                   std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity()};
  const uint8_t b = in.Byte();
  if (b >= 0x80) return static_cast<double>(b & 0x0F) / 8.0 - 0.5;
  return kValues[b % (sizeof kValues / sizeof kValues[0])];
}

std::optional<standin::MaterialValues> Material(Reader& in) {
  if (!(in.Byte() & 1)) return std::nullopt;
  standin::MaterialValues v{};
  for (int i : {0, 1, 2, 7}) v[i] = Double(in);
  return v;
}

// A placement: the identity, a rotation that only swaps and turns axes over (which
// moves every float corner to a float exactly, so the mesh stays valid), a
// translation, or any twelve values. `exact` tells the first two.
standin::TransformValues Placement(Reader& in, bool& exact) {
  const uint8_t b = in.Byte();
  standin::TransformValues t = standin::kIdentityPlacement;
  exact = (b & 3) < 2;
  if ((b & 3) == 1) {
    static const int kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    const int* axes = kAxes[(b >> 2) % 6];
    std::array<double, 9> rows{};
    for (int r = 0; r < 3; ++r) rows[3 * r + axes[r]] = (b >> (5 + r)) & 1 ? -1.0 : 1.0;
    t = standin::Placement(rows, {0, 0, 0});
  } else if ((b & 3) == 2) {
    for (int i = 9; i < 12; ++i) t[i] = Double(in);
  } else if ((b & 3) == 3) {
    for (int i = 0; i < 12; ++i) t[i] = Double(in);
  }
  return t;
}

struct World {
  standin::StandInHost host;
  std::vector<Document*> parts;
  Document* assembly = nullptr;
  std::vector<Component*> components;  // the root first
  std::set<const Component*> inexact;  // components whose placement is not exact
  standin::ChainObject* chain = nullptr;
  bool names = true;
  VARIANT_BOOL flag = VARIANT_TRUE;
};

// One triangle: mostly a made one from a single byte (flat at a height, sharing
// corners with its neighbours, or with a corner repeated), else nine floats.
void AddTriangle(Reader& in, standin::Tessellation& face) {
  const uint8_t b = in.Byte();
  if (b >= 0xE0) {
    for (int i = 0; i < 9; ++i) face.push_back(Float(in));
    return;
  }
  static const float kShapes[4][6] = {{0, 0, 1, 0, 0, 1}, {1, 0, 1, 1, 0, 1}, {0, 0, 0, 1, 1, 0}, {0, 0, 1, 0, 1, 0}};
  const float* xy = kShapes[(b >> 3) & 3];
  const float z = static_cast<float>(b & 7);
  for (int k = 0; k < 3; ++k) face.insert(face.end(), {xy[2 * k], xy[2 * k + 1], z});
}

// The documents and their content come first, the triangles last, so that short
// inputs already make whole trees and chains.
void Build(Reader& in, World& w) {
  const uint8_t setup = in.Byte();
  const int partCount = 1 + (setup & 3) % 3;
  const uint8_t more = in.Byte();
  w.names = (more & 1) != 0;
  w.flag = (more & 2) ? VARIANT_TRUE : VARIANT_FALSE;

  static const wchar_t* const kTitles[] = {nullptr, L"Bracket.SLDPRT", L"my.bracket.v2.SLDPRT", L"NoStop", L""};
  static const size_t kBeforeEach[] = {0, 0, 0, 1, 2, 3, 255, 256};
  for (int p = 0; p < partCount; ++p) {
    Document& part = w.host.AddDocument(DocumentKind::Part);
    w.parts.push_back(&part);
    const uint8_t b = in.Byte();
    if (const wchar_t* title = kTitles[b % 5]) part.ReadBack().title = title;
    const uint8_t nulls = b >> 3;
    part.ReadBack().nullBodies = standin::NullBodies{kBeforeEach[nulls & 7], (nulls & 8) != 0, (nulls & 16) != 0};
    part.ReadBack().material = Material(in);
  }

  w.assembly = &w.host.AddDocument(DocumentKind::Assembly);
  w.assembly->ReadBack().resolveWrites = (setup & 4) ? standin::UnreadValue::Variant : standin::UnreadValue::Long;
  Component& root = standin::Components(*w.assembly).Root();
  w.components.push_back(&root);
  const int componentCount = in.Byte() % 13;
  for (int i = 1; i <= componentCount; ++i) {
    Component& parent = *w.components[in.Byte() % w.components.size()];
    const uint8_t b = in.Byte();
    const size_t d = (b & 0x0F) % (w.parts.size() + 2);
    Document* doc = d < w.parts.size() ? w.parts[d] : d == w.parts.size() ? nullptr : w.assembly;
    bool exact = true;
    const standin::TransformValues placement = Placement(in, exact);
    Component& c = parent.AddChild(doc, L"C" + std::to_wstring(i), placement);
    if ((b >> 4) % 3 == 1) c.name = std::nullopt;
    if ((b >> 4) % 3 == 2) c.name = L"";
    c.material = Material(in);
    if (!exact) w.inexact.insert(&c);
    w.components.push_back(&c);
  }
  // Further edges: a component below itself, below one of its own descendants or
  // below a second parent.
  const int edges = in.Byte() % 4;
  for (int e = 0; e < edges; ++e) {
    Component& below = *w.components[in.Byte() % w.components.size()];
    below.AddChild(*w.components[in.Byte() % w.components.size()]);
  }

  if (setup & 8) w.host.AddDocument(DocumentKind::Drawing);
  // The active document: none, a part, the assembly or the last document.
  switch ((setup >> 4) & 3) {
    case 0: w.host.SetActiveDocument(nullptr); break;
    case 1: w.host.SetActiveDocument(w.parts[(setup >> 6) % w.parts.size()]); break;
    case 2: w.host.SetActiveDocument(w.assembly); break;
    default: w.host.SetActiveDocument(w.host.Documents().back().get()); break;
  }

  // The chain: each link of each object one of them or none. An object that hands
  // itself out as the next link reads as a slot left as it was, so none does.
  const size_t chainCount = in.Byte() % 7;
  std::vector<standin::ChainObject*> chain;
  for (size_t i = 0; i < chainCount; ++i) chain.push_back(&w.host.AddChainObject());
  auto link = [&](uint8_t b) { return b % (chainCount + 1) < chainCount ? chain[b % (chainCount + 1)] : nullptr; };
  for (standin::ChainObject* o : chain) {
    o->first = link(in.Byte());
    o->second = link(in.Byte());
    o->third = link(in.Byte());
    o->next = link(in.Byte());
    if (o->next == o) o->next = nullptr;
    const uint8_t b = in.Byte();
    o->count = static_cast<int8_t>(b) >> 4;
    o->markWrites = (b & 1) ? standin::UnreadValue::Variant : standin::UnreadValue::Long;
  }
  w.chain = chain.empty() ? nullptr : chain.front();

  // Up to three bodies per part, of up to three faces of up to three triangles.
  static const wchar_t* const kBodyNames[] = {nullptr, L"Skin", L"", L"Body1"};
  for (Document* part : w.parts) {
    const int bodyCount = in.Byte() % 4;
    for (int b = 0; b < bodyCount; ++b) {
      const uint8_t shape = in.Byte();
      std::vector<standin::Tessellation> faces((shape >> 3) & 3);
      for (standin::Tessellation& face : faces) {
        const int triangles = in.Byte() % 4;
        for (int i = 0; i < triangles; ++i) AddTriangle(in, face);
      }
      Body& body = standin::AddBody(*part, std::move(faces), shape & 1);
      if (const wchar_t* name = kBodyNames[(shape >> 1) & 3]) body.ReadBack().name = name;
      if ((shape >> 5) < 4) body.ReadBack().nextAfterLast = shape >> 5;  // may lie past the last face
    }
  }
}

// --- what the host did, and what is due ---------------------------------------------------

struct Decision {
  const char* role;
  int method;
  std::optional<Fault> fault;
};

// The host's answers as the calls came, which an oracle takes back in the order
// the reader is to make its calls.
class Script {
 public:
  void Record(const char* role, int method, const std::optional<Fault>& fault) {
    m_calls.push_back({role, method, fault});
  }
  void Begin() {
    m_calls.clear();
    m_at = 0;
  }
  std::optional<Fault> Take(const char* role, int method) {
    auto call = [](const char* r, int m) { return std::string(r) + "." + std::to_string(m); };
    if (m_at >= m_calls.size()) Finding("no call " + call(role, method) + " where one was due");
    const Decision& d = m_calls[m_at++];
    if (std::strcmp(d.role, role) != 0 || d.method != method)
      Finding("a call " + call(d.role, d.method) + " where " + call(role, method) + " was due");
    return d.fault;
  }
  void End(const char* reader) const {
    if (m_at != m_calls.size())
      Finding(std::string(reader) + " made calls beyond those due, from " + m_calls[m_at].role + "." +
              std::to_string(m_calls[m_at].method));
  }

 private:
  std::vector<Decision> m_calls;
  size_t m_at = 0;
};

// What one call did: its work (handing out what it would), and its result.
struct Outcome {
  bool worked;
  HRESULT hr;
};
Outcome Of(const std::optional<Fault>& f, HRESULT own = S_OK) {
  if (!f) return {true, own};
  return {f->afterWork, f->result};
}

using Triangle = std::array<float, 9>;

const ON_Color kWhite(255, 255, 255);

struct Expected {
  std::vector<Triangle> triangles;
  bool corners = true;  // the corners are known (not moved by an inexact placement)
  std::wstring name;
  int colours = 0;                 // entries of the colour array
  std::optional<ON_Color> colour;  // the one entry, when known
};

bool Accepted(const Triangle& t) {
  for (float v : t)
    if (!std::isfinite(v)) return false;
  auto same = [&](int a, int b) {
    return t[3 * a] == t[3 * b] && t[3 * a + 1] == t[3 * b + 1] && t[3 * a + 2] == t[3 * b + 2];
  };
  return !same(0, 1) && !same(1, 2) && !same(0, 2);
}

// The triangles GetMeshFromBody is to give; none for 0, with `noFirstFace` telling
// why.
std::optional<std::vector<Triangle>> BodyTriangles(Script& s, Body& body, bool* noFirstFace = nullptr) {
  const Outcome first = Of(s.Take("HostBody", 8));
  const standin::BodyReadBack& rb = body.ReadBack();
  const size_t faces = rb.FaceCount(body);
  if (noFirstFace) *noFirstFace = !first.worked || first.hr != S_OK || faces == 0;
  if (!first.worked || first.hr != S_OK || faces == 0) return std::nullopt;
  std::vector<Triangle> out;
  std::set<size_t> passed;
  for (size_t k = 0;;) {
    const Outcome count = Of(s.Take("HostFace", 48));
    if (count.hr == S_OK) {
      const Outcome corners = Of(s.Take("HostFace", 46));
      // Corners not written leave an array of zeros, whose triangles are refused.
      if (corners.worked && corners.hr == S_OK) {
        const standin::Tessellation t = rb.Triangles(body, k);
        for (size_t i = 0; i + 9 <= t.size(); i += 9) {
          Triangle tri;
          std::copy(t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(i) + 9,
                    tri.begin());
          if (Accepted(tri)) out.push_back(tri);
        }
      }
    }
    const Outcome next = Of(s.Take("HostFace", 18));
    passed.insert(k);
    if (!next.worked) break;  // null, or the caller's null left
    const size_t n = k + 1 == faces && rb.nextAfterLast ? *rb.nextAfterLast : k + 1;
    if (n >= faces || passed.count(n)) break;
    k = n;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// One mesh per body of the enumerators of `role` `method` for the codes 0 and 1,
// the bodies those of `part` (none without one).
std::vector<Expected> CollectBodies(Script& s, const char* role, int method, const Document* part,
                                    const std::wstring& prefix, bool names) {
  std::vector<Expected> out;
  for (LONG code : {LONG{0}, LONG{1}}) {
    const Outcome e = Of(s.Take(role, method));
    if (!e.worked || e.hr != S_OK) continue;
    std::vector<Body*> given;
    standin::NullBodies nulls;
    if (part) {
      nulls = part->ReadBack().nullBodies;
      for (Body* b : standin::BodiesOfType(*part, code)) {
        given.insert(given.end(), nulls.beforeEach, nullptr);
        given.push_back(b);
      }
    }
    size_t next = 0;
    std::set<const Body*> passed;
    for (int nullRun = 0;;) {
      const bool more = next < given.size() || nulls.endless;
      const Outcome d = Of(s.Take("HostBodyEnumerator", 3), more ? S_OK : S_FALSE);
      Body* body = nullptr;
      if (d.worked && more)
        body = next < given.size() ? given[next++] : nulls.repeatLast && !given.empty() ? given.back() : nullptr;
      if (d.hr != S_OK) break;
      if (!body) {
        if (++nullRun == 256) break;
        continue;
      }
      nullRun = 0;
      if (!passed.insert(body).second) break;
      std::optional<std::vector<Triangle>> triangles = BodyTriangles(s, *body);
      if (!triangles) continue;
      Expected x;
      x.triangles = std::move(*triangles);
      if (names) x.name = prefix + L"-" + (Of(s.Take("HostBody", 173)).worked ? standin::BodyName(*body) : L"");
      out.push_back(std::move(x));
    }
  }
  return out;
}

// Red, green and blue from entries 0-2 and alpha from 1 - entry 7, each times 255
// toward zero and kept to 0..255; a NaN gives 0.
ON_Color ColourOf(const standin::MaterialValues& v) {
  auto channel = [](double fraction) {
    const double c = fraction * 255.0;
    return c > 0.0 ? static_cast<int>(std::fmin(c, 255.0)) : 0;
  };
  return ON_Color(channel(v[0]), channel(v[1]), channel(v[2]), channel(1.0 - v[7]));
}

// What a call of material values gives: whether values were had, and the colour
// made of them when the call wrote them.
struct Colour {
  bool had = false;
  std::optional<ON_Color> value;
};
Colour MaterialCall(Script& s, const char* role, int method, const std::optional<standin::MaterialValues>& values) {
  const Outcome o = Of(s.Take(role, method), values ? S_OK : E_FAIL);
  if (o.hr != S_OK) return {};
  return {true, o.worked ? std::optional<ON_Color>(ColourOf(*values)) : std::nullopt};
}

std::vector<Expected> PartMeshes(Script& s, Document& part, bool names) {
  std::wstring prefix;
  if (Of(s.Take("HostDocument", 90)).worked) {
    const std::wstring title = standin::Title(part);
    const size_t dot = title.rfind(L'.');
    if (dot != std::wstring::npos) prefix = title.substr(0, dot);
  }
  const Colour colour = MaterialCall(s, "HostPartDocument", 88, part.ReadBack().material);
  std::vector<Expected> out = CollectBodies(s, "HostPartDocument", 141, &part, prefix, names);
  for (Expected& x : out) {
    x.colours = 1;
    x.colour = colour.had ? colour.value : kWhite;
  }
  return out;
}

const Document* PartOf(const Document* doc) { return doc && doc->Kind() == DocumentKind::Part ? doc : nullptr; }

std::vector<Expected> ComponentMeshes(Script& s, const Component& c, bool names) {
  const Outcome name = Of(s.Take("HostComponent", 69));
  const std::wstring prefix = name.hr != S_OK ? L"Component" : name.worked ? c.name.value_or(L"") : L"";
  return CollectBodies(s, "HostComponent", 119, PartOf(c.document), prefix, names);
}

// GetAssemblyMeshes: pre-order, a component on the path not walked again. Returns
// the child count as the host reported it.
int AssemblyMeshes(const World& w, Script& s, const Component& c, std::vector<const Component*>& path,
                   std::vector<Expected>& out) {
  const Outcome name = Of(s.Take("HostComponent", 69));
  const std::wstring own = name.worked ? c.name.value_or(L"") : L"";
  const std::vector<Expected> local = ComponentMeshes(s, c, true);
  if (!local.empty()) {
    const Document* doc = Of(s.Take("HostComponent", 31)).worked ? c.document : nullptr;
    if (doc) s.Take("HostDocument", 13);
    const bool placed = Of(s.Take("HostComponent", 11)).worked;  // else the identity stays
    Colour colour = MaterialCall(s, "HostComponent", 16, c.material);
    if (!colour.had && PartOf(doc)) colour = MaterialCall(s, "HostPartDocument", 88, doc->ReadBack().material);
    const standin::TransformValues& t = c.transform;
    for (Expected x : local) {
      if (local.size() == 1) x.name = own;
      x.colours = 1;
      x.colour = colour.had ? colour.value : kWhite;
      if (placed) {
        x.corners = w.inexact.count(&c) == 0;
        for (Triangle& tri : x.triangles)
          for (int k = 0; k < 3; ++k) {
            const double p[3] = {tri[3 * k], tri[3 * k + 1], tri[3 * k + 2]};
            for (int r = 0; r < 3; ++r)
              tri[3 * k + r] = static_cast<float>(t[r] * p[0] + t[3 + r] * p[1] + t[6 + r] * p[2] + t[9 + r]);
          }
      }
      out.push_back(std::move(x));
    }
  }
  const Outcome counted = Of(s.Take("HostComponent", 9));
  if (counted.hr != S_OK) return 0;
  const int count = counted.worked ? static_cast<int>(c.Children().size()) : 0;
  if (count > 0) {
    // Children not written stay null, and are passed over.
    const Outcome handed = Of(s.Take("HostComponent", 8));
    if (handed.worked && handed.hr == S_OK) {
      path.push_back(&c);
      for (const Component* child : c.Children())
        if (std::find(path.begin(), path.end(), child) == path.end()) AssemblyMeshes(w, s, *child, path, out);
      path.pop_back();
    }
  }
  return count;
}

// GetAssemblyDocMeshes on the assembly, after the outputs were emptied.
std::vector<Expected> AssemblyDocMeshes(const World& w, Script& s) {
  s.Take("HostAssemblyDocument", 62);
  std::vector<Expected> out;
  const Outcome tree = Of(s.Take("HostDocument", 321));
  if (!tree.worked || tree.hr != S_OK) return out;
  const Outcome root = Of(s.Take("HostComponentTree", 32));
  if (!root.worked || root.hr != S_OK) return out;
  std::vector<const Component*> path;
  AssemblyMeshes(w, s, *w.components.front(), path, out);
  return out;
}

// --- the checks -----------------------------------------------------------------------------

// What the outputs hold before a call: a mesh and a name no reader makes.
ON_Mesh Sentinel() {
  ON_Mesh m;
  m.SetVertex(0, ON_3fPoint(7, 7, 7));
  m.SetVertex(1, ON_3fPoint(8, 7, 7));
  m.SetVertex(2, ON_3fPoint(7, 8, 7));
  m.SetTriangle(0, 0, 1, 2);
  for (int i = 0; i < 3; ++i) m.m_N.Append(ON_3fVector(0, 0, 1));
  m.m_C.Append(ON_Color(1, 2, 3));
  return m;
}
const wchar_t kOldName[] = L"old";

template <class T>
bool SameArray(const ON_SimpleArray<T>& a, const ON_SimpleArray<T>& b) {
  return a.Count() == b.Count() && (a.Count() == 0 || std::memcmp(a.Array(), b.Array(), sizeof(T) * a.Count()) == 0);
}
bool IsSentinel(const ON_Mesh& m) {
  static const ON_Mesh s = Sentinel();
  return SameArray(m.m_V, s.m_V) && SameArray(m.m_F, s.m_F) && SameArray(m.m_N, s.m_N) && SameArray(m.m_C, s.m_C) &&
         m.m_T.Count() == 0;
}

// Triangles of valid indices only, no normals or texture coordinates, the colour
// entries due; with `valid`, ON_Mesh::IsValid as well.
void CheckShape(const ON_Mesh& m, int colours, bool valid, const std::string& what) {
  if (m.FaceCount() < 1) Finding(what + ": a mesh without faces");
  for (int f = 0; f < m.FaceCount(); ++f)
    if (!m.m_F[f].IsValid(m.VertexCount()) || !m.m_F[f].IsTriangle()) Finding(what + ": a face that is not a triangle");
  if (m.m_N.Count() || m.m_T.Count()) Finding(what + ": normals or texture coordinates");
  if (m.m_C.Count() != colours) Finding(what + ": " + std::to_string(m.m_C.Count()) + " colour entries");
  if (valid && !m.IsValid()) Finding(what + ": a mesh that is not valid");
}

void CheckMesh(const ON_Mesh& m, const Expected& x, const std::string& what) {
  CheckShape(m, x.colours, x.corners, what);
  if (m.FaceCount() != static_cast<int>(x.triangles.size()))
    Finding(what + ": " + std::to_string(m.FaceCount()) + " triangles, not " + std::to_string(x.triangles.size()));
  if (x.colour && static_cast<unsigned int>(m.m_C[0]) != static_cast<unsigned int>(*x.colour))
    Finding(what + ": another colour");
  if (!x.corners) return;
  for (int f = 0; f < m.FaceCount(); ++f)
    for (int k = 0; k < 3; ++k) {
      const ON_3fPoint& p = m.m_V[m.m_F[f].vi[k]];
      const float* c = x.triangles[static_cast<size_t>(f)].data() + 3 * k;
      if (!(p.x == c[0] && p.y == c[1] && p.z == c[2])) Finding(what + ": a corner that is not the host's");
    }
  for (int a = 0; a < m.VertexCount(); ++a)
    for (int b = a + 1; b < m.VertexCount(); ++b)
      if (m.m_V[a] == m.m_V[b]) Finding(what + ": vertices at one location not merged");
}

struct Outputs {
  ON_ClassArray<ON_Mesh> meshes;
  CStringArray names;
  CStringArray* Names(bool given) { return given ? &names : nullptr; }
};

Outputs Filled() {
  Outputs o;
  o.meshes.Append(Sentinel());
  o.names.Add(kOldName);
  return o;
}

// The outputs hold the `kept` entries of Filled() and then the meshes due.
void CheckOutputs(const Outputs& o, bool names, int kept, const std::vector<Expected>& due, const std::string& what) {
  const int count = kept + static_cast<int>(due.size());
  if (o.meshes.Count() != count)
    Finding(what + ": " + std::to_string(o.meshes.Count() - kept) + " meshes, not " + std::to_string(due.size()));
  if (names && o.names.GetSize() != count) Finding(what + ": names out of step with the meshes");
  if (!names && o.names.GetSize() != 1) Finding(what + ": names without names given");
  for (int i = 0; i < kept; ++i)
    if (!IsSentinel(o.meshes[i]) || o.names[i].ToUtf8() != "old") Finding(what + ": what was there changed");
  for (int i = kept; i < count; ++i) {
    const Expected& x = due[static_cast<size_t>(i - kept)];
    CheckMesh(o.meshes[i], x, what + " mesh " + std::to_string(i - kept));
    if (names && std::wstring(static_cast<const wchar_t*>(o.names[i])) != x.name)
      Finding(what + ": the name " + o.names[i].ToUtf8() + ", not " + Utf8(x.name));
  }
}

void CheckText(const char* reader, const char* text) {
  if (ZTKSWON::GetLastErrorText().ToUtf8() != text)
    Finding(std::string(reader) + " left the text \"" + ZTKSWON::GetLastErrorText().ToUtf8() + "\", not \"" + text +
            "\"");
}

// --- the readers ----------------------------------------------------------------------------

void AppendTriangles(World& w) {
  for (Document* part : w.parts)
    for (const auto& body : part->Bodies())
      for (const standin::Tessellation& face : body->ReadBack().givenFaces)
        for (size_t i = 0; i + 9 <= face.size(); i += 9) {
          Triangle t;
          std::copy(face.begin() + static_cast<std::ptrdiff_t>(i), face.begin() + static_cast<std::ptrdiff_t>(i) + 9,
                    t.begin());
          ON_Mesh mesh = Sentinel();
          const BOOL r = AppendTriangle(mesh, ON_3dPoint(t[0], t[1], t[2]), ON_3dPoint(t[3], t[4], t[5]),
                                        ON_3dPoint(t[6], t[7], t[8]));
          CheckBool("AppendTriangle", r);
          if (r != (Accepted(t) ? 1 : 0)) Finding("AppendTriangle gave " + std::to_string(r) + " against its corners");
          if (!r && !IsSentinel(mesh)) Finding("AppendTriangle changed the mesh and gave 0");
          if (r && (mesh.FaceCount() != 2 || mesh.VertexCount() != 6 ||
                    !(mesh.m_V[3] == ON_3fPoint(t[0], t[1], t[2])) || !(mesh.m_V[5] == ON_3fPoint(t[6], t[7], t[8]))))
            Finding("AppendTriangle appended other than the triangle");
        }
}

void MeshesFromBodies(World& w, Script& s) {
  for (Document* part : w.parts)
    for (const auto& body : part->Bodies()) {
      s.Begin();
      ZTKSWON::SetLastErrorText(L"");
      ON_Mesh mesh = Sentinel();
      const BOOL r = GetMeshFromBody(body->Interface(), mesh);
      CheckBool("GetMeshFromBody", r);
      bool noFirstFace = false;
      const std::optional<std::vector<Triangle>> due = BodyTriangles(s, *body, &noFirstFace);
      s.End("GetMeshFromBody");
      if (r != (due ? 1 : 0)) Finding("GetMeshFromBody gave " + std::to_string(r) + " against the host's faces");
      if (!r) {
        if (!IsSentinel(mesh)) Finding("GetMeshFromBody changed the mesh and gave 0");
        CheckText("GetMeshFromBody",
                  noFirstFace ? "Unable to get first face of body" : "[ZTKSWON::GetMeshFromBody] Invalid mesh");
      } else {
        Expected x;
        x.triangles = *due;
        CheckMesh(mesh, x, "GetMeshFromBody");
      }
    }
}

// A reader that appends to outputs that hold a mesh and a name: it gives 1
// exactly when meshes are due, appends them after what was there, and otherwise
// leaves `text`.
template <class Read, class Due>
void CheckAppending(const World& w, Script& s, const char* reader, const char* text, Read read, Due due) {
  s.Begin();
  ZTKSWON::SetLastErrorText(L"");
  Outputs o = Filled();
  const BOOL r = read(o);
  CheckBool(reader, r);
  const std::vector<Expected> meshes = due();
  s.End(reader);
  if (r != (meshes.empty() ? 0 : 1)) Finding(std::string(reader) + " gave " + std::to_string(r) + " against its meshes");
  CheckOutputs(o, w.names, 1, meshes, reader);
  if (!r) CheckText(reader, text);
}

void PartsAndComponents(World& w, Script& s) {
  for (Document* part : w.parts)
    CheckAppending(
        w, s, "GetPartMeshes", "Unable to get part bodies",
        [&](Outputs& o) { return GetPartMeshes(part->PartInterface(), o.meshes, o.Names(w.names), w.flag); },
        [&] { return PartMeshes(s, *part, w.names); });
  for (Component* c : w.components)
    CheckAppending(
        w, s, "GetComponentMeshes", "Unable to get component bodies",
        [&](Outputs& o) { return GetComponentMeshes(c->Interface(), o.meshes, o.Names(w.names)); },
        [&] { return ComponentMeshes(s, *c, w.names); });
}

// The outputs of GetDocumentMeshes (and GetActiveDocumentMeshes with a document)
// on `doc`, the script taken up to the document's own calls.
void CheckDocument(const World& w, Script& s, Document& doc, const Outputs& o, BOOL r, const char* reader) {
  CheckBool(reader, r);
  std::vector<Expected> due;
  if (doc.Kind() == DocumentKind::Part) due = PartMeshes(s, doc, w.names);
  if (doc.Kind() == DocumentKind::Assembly) due = AssemblyDocMeshes(w, s);
  s.End(reader);
  CheckOutputs(o, w.names, 0, due, reader);
  if (r != (due.empty() ? 0 : 1)) Finding(std::string(reader) + " gave " + std::to_string(r) + " against its meshes");
  if (!r) CheckText(reader, "Unable to extract meshes from document");
}

void Documents(World& w, Script& s) {
  // The whole tree, and that of the last component made.
  for (Component* c : {w.components.front(), w.components.back()}) {
    s.Begin();
    Outputs o = Filled();
    const int r = GetAssemblyMeshes(c->Interface(), o.meshes, o.Names(w.names));
    std::vector<const Component*> path;
    std::vector<Expected> due;
    const int children = AssemblyMeshes(w, s, *c, path, due);
    s.End("GetAssemblyMeshes");
    if (r != children) Finding("GetAssemblyMeshes gave " + std::to_string(r) + ", not the child count reported");
    CheckOutputs(o, w.names, 1, due, "GetAssemblyMeshes");
  }
  {
    s.Begin();
    Outputs o = Filled();
    const BOOL r = GetAssemblyDocMeshes(w.assembly->DocumentInterface(), w.assembly->AssemblyInterface(), o.meshes,
                                        o.Names(w.names));
    if (r != 1) Finding("GetAssemblyDocMeshes gave " + std::to_string(r));
    const std::vector<Expected> due = AssemblyDocMeshes(w, s);
    s.End("GetAssemblyDocMeshes");
    CheckOutputs(o, w.names, 0, due, "GetAssemblyDocMeshes");
  }
  for (const auto& doc : w.host.Documents()) {
    s.Begin();
    ZTKSWON::SetLastErrorText(L"");
    Outputs o = Filled();
    const BOOL r = GetDocumentMeshes(doc->DocumentInterface(), o.meshes, o.Names(w.names));
    CheckDocument(w, s, *doc, o, r, "GetDocumentMeshes");
  }
  {
    s.Begin();
    ZTKSWON::SetLastErrorText(L"");
    Outputs o = Filled();
    const BOOL r = GetActiveDocumentMeshes(w.host.Application(), o.meshes, o.Names(w.names));
    CheckBool("GetActiveDocumentMeshes", r);
    Document* active = w.host.ActiveDocument();
    if (!Of(s.Take("HostApplication", 165)).worked || !active) {
      s.End("GetActiveDocumentMeshes");
      if (r != 0) Finding("GetActiveDocumentMeshes gave " + std::to_string(r) + " without a document");
      CheckOutputs(o, w.names, 1, {}, "GetActiveDocumentMeshes without a document");
      CheckText("GetActiveDocumentMeshes", "Unable to retrieve active model");
    } else {
      CheckDocument(w, s, *active, o, r, "GetActiveDocumentMeshes");
    }
  }
}

// VisitHostObjectChain's calls: every link once, up to one passed before.
void ChainWalk(Script& s, const standin::ChainObject* start) {
  if (!start) return;
  const standin::ChainObject* at = Of(s.Take("HostChainObject", 21)).worked ? start->first : nullptr;
  std::set<const standin::ChainObject*> passed;
  while (at) {
    const standin::ChainObject* second = Of(s.Take("HostChainObject", 92)).worked ? at->second : nullptr;
    const standin::ChainObject* third = second && Of(s.Take("HostChainObject", 10)).worked ? second->third : nullptr;
    const LONG count = third && Of(s.Take("HostChainObject", 25)).worked ? third->count : 0;
    if (count > 0) s.Take("HostChainObject", 9);
    // A step that writes nothing leaves the slot as it was, one that writes null
    // ends the chain: either ends the walk.
    if (!Of(s.Take("HostChainObject", 8)).worked) break;
    passed.insert(at);
    at = passed.count(at->next) ? nullptr : at->next;
  }
}

void Chain(World& w, Script& s) {
  s.Begin();
  const BOOL r = VisitHostObjectChain(w.chain ? w.chain->Interface() : nullptr);
  if (r != 1) Finding("VisitHostObjectChain gave " + std::to_string(r));
  ChainWalk(s, w.chain);
  s.End("VisitHostObjectChain");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  World w;
  w.host.SetLogMode(standin::LogMode::Off);
  Build(in, w);

  Script script;
  bool whims = false;
  w.host.SetFaultChooser([&](const char* role, int method) -> std::optional<Fault> {
    // IUnknown and IDispatch keep to the rules; an enumerator's method 3 is its own.
    if (method <= 6 && !(method == 3 && std::strcmp(role, "HostBodyEnumerator") == 0)) return std::nullopt;
    std::optional<Fault> f;
    if (whims)
      if (const std::optional<uint8_t> b = in.Next()) f = fuzzsupport::FaultOf(*b);
    // A triangle count nulled with S_OK would have the face's next call write its
    // triangles past the array made for none, which no client can guard against:
    // that count fails instead.
    if (f && f->nullOut && f->result == S_OK && method == 48 && std::strcmp(role, "HostFace") == 0)
      f = Fault::NullOut(E_FAIL);
    script.Record(role, method, f);
    return f;
  });

  AppendTriangles(w);
  for (bool phase : {false, true}) {
    whims = phase;
    MeshesFromBodies(w, script);
    PartsAndComponents(w, script);
    Documents(w, script);
    Chain(w, script);
  }
  w.host.SetFaultChooser(nullptr);

  for (const std::string& p : w.host.ReferenceProblems()) Finding(p);
  return 0;
}
