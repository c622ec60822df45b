// Memory running out inside the import: whichever allocation fails, the import
// ends with a clear failure, every host interface released, every 3D sketch it
// entered left again, every part it got a document of finished (document 349),
// and nothing thrown at the caller. Allocation number N after arming fails, for
// every N until an import goes through without reaching it: once, and then
// again with every later allocation failing too, as when memory is gone for good,
// so that the failure's own handling must not allocate. The host only counts and
// never allocates, so every failure is the import's own. The readers of host
// sketches are run the same way.
//
// Allocations are counted whichever way they are made: operator new, and the C
// functions malloc, calloc and realloc, which the openNURBS arrays grow with and
// NURBS data is held in. This program is linked with GNU ld's --wrap for those
// three (see CMakeLists.txt), so every call to them from the code linked into it
// comes to the __wrap_ functions below. The C and C++ runtimes' own calls do not
// where they are shared libraries; where they are linked in statically (the
// Windows build) they do, and WarmUpTheRuntime keeps them working.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "counting_host.h"
#include "ZTKSWON.h"
#include "curves.h"
#include "memory_host.h"
#include "meshes.h"
#include "relief.h"

namespace {
// The ways of allocating that can be told to fail.
enum class Alloc { New, Malloc, Calloc, Realloc };

long g_countdown = 0;   // armed when above 0: the allocation that brings it to 0 fails
bool g_ranOut = false;  // that allocation came
bool g_forGood = false; // once it came, every later allocation fails as well
Alloc g_armedKind = Alloc::New;  // how that allocation was made
bool Fails(Alloc kind) {
  if (memoryhost::InHostCall()) return false;  // the host's own strings are not the module's
  if (g_ranOut) return g_forGood;
  if (g_countdown <= 0 || --g_countdown > 0) return false;
  g_ranOut = true;
  g_armedKind = kind;
  return true;
}
// The runtime's own state that its first use allocates, made before the first
// allocation is armed. In the Windows build the C and C++ runtimes are linked in
// statically, so their calls to malloc and calloc come to the wraps too: the first
// exception of a thread makes the thread's exception state, and an exception
// whose memory cannot be had is taken from the runtime's emergency pool, whose
// lock is made at its first use. Made while memory fails, they would break the
// runtime itself (an abort, or a lock that recurses until the stack overflows).
void WarmUpTheRuntime() {
  for (long n : {0L, 1L}) {  // then the exception's own memory fails: the pool
    g_countdown = n;
    try {
      throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
    }
  }
  g_countdown = 0;
  g_ranOut = false;
}
void Arm(long n, bool forGood) {
  static const bool warm = (WarmUpTheRuntime(), true);
  (void)warm;
  g_ranOut = false;
  g_forGood = forGood;
  g_countdown = n;
}
// Whether the armed allocation came; allocations succeed again from here.
bool Disarm() {
  const bool reached = g_ranOut;
  g_countdown = 0;
  g_ranOut = false;
  g_forGood = false;
  return reached;
}

// One import with allocation n armed: its result, whether an exception left it
// (told once allocations work again), whether the armed allocation came and how
// it was made.
struct ArmedRun {
  BOOL result = -1;
  bool thrown = false;
  bool reached = false;
  Alloc kind = Alloc::New;
};
template <class Import>
ArmedRun RunArmed(long n, bool forGood, Import import) {
  ArmedRun run;
  Arm(n, forGood);
  try {
    run.result = import();
  } catch (...) {
    run.thrown = true;
  }
  run.kind = g_armedKind;
  run.reached = Disarm();
  return run;
}

// How many of a loop's armed allocations were made each way: a loop over code
// that grows openNURBS arrays must have seen reallocs fail, one over code that
// copies NURBS data callocs, or the C functions were never failed there.
struct FailedKinds {
  int count[4] = {};
  void Add(const ArmedRun& run) {
    if (run.reached) ++count[static_cast<int>(run.kind)];
  }
  int operator[](Alloc kind) const { return count[static_cast<int>(kind)]; }
};

// The unit square, bilinear and twisted (z = x y), raised by `z`: three iso-curves
// in each direction, all straight.
void AppendTwistedSquare(ON_ClassArray<ON_NurbsSurface>& surfaces, double z) {
  ON_NurbsSurface& s = surfaces.AppendNew();
  s.Create(3, false, 2, 2, 2, 2);
  for (int k = 0; k < 2; ++k) s.SetKnot(0, k, k), s.SetKnot(1, k, k);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) s.SetCV(i, j, ON_3dPoint(i, j, z + i * j));
}

// The unit cube raised by `z`: twelve straight edges.
void AppendCube(ON_ClassArray<ON_Brep>& breps, double z) {
  ON_3dPoint corners[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (ON_3dPoint& c : corners) c.z += z;
  ON_BrepBox(corners, &breps.AppendNew());
}

// What an import leaves behind whichever allocation failed: every host interface
// released, every 3D sketch it entered left again, every part it made finished.
void ExpectEndedCleanly(const countinghost::Counters& before, long n) {
  const countinghost::Counters& after = countinghost::Count();
  EXPECT_EQ(after.refs, 0) << n;
  EXPECT_EQ((after.sketchCalls - before.sketchCalls) % 2, 0u) << "a 3D sketch left open, allocation " << n;
  EXPECT_EQ(after.finishes - before.finishes, after.documents - before.documents)
      << "a part left unfinished, allocation " << n;
}
}  // namespace

// The C allocation functions as the code linked into this program sees them. A
// realloc to size 0 frees, and freeing never fails; free itself is not wrapped.
extern "C" {
void* __real_malloc(size_t n);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* p, size_t n);

void* __wrap_malloc(size_t n) { return Fails(Alloc::Malloc) ? nullptr : __real_malloc(n); }
void* __wrap_calloc(size_t count, size_t size) {
  return Fails(Alloc::Calloc) ? nullptr : __real_calloc(count, size);
}
void* __wrap_realloc(void* p, size_t n) {
  if (n == 0 && p) return __real_realloc(p, n);
  return Fails(Alloc::Realloc) ? nullptr : __real_realloc(p, n);
}
}

// These are the program's replacements of the global allocation functions, so
// the pairing of new with free is by design. They take their blocks from the
// real malloc: one operator new is one allocation, not two.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(size_t n) {
  if (Fails(Alloc::New)) throw std::bad_alloc();
  if (void* p = __real_malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return ::operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  if (Fails(Alloc::New)) return nullptr;
  return __real_malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

TEST(OutOfMemory, EveryFailedAllocationEndsTheImportCleanly) {
  ON_ClassArray<ON_Mesh> meshes;
  meshes.AppendNew() = testmesh::Tetrahedron();
  meshes.AppendNew() = testmesh::Cube(0.2f);
  struct Case {
    int kind;
    BOOL multiBody;
  };
  std::vector<std::pair<Case, bool>> runs;
  for (const Case c : {Case{ImportAsSolid, 1}, Case{ImportAsSolid, 0}, Case{ImportAs3DSketch, 1},
                       Case{ImportAs3DSketch, 0}})
    for (bool forGood : {false, true}) runs.emplace_back(c, forGood);
  for (const auto& [c, forGood] : runs) {
    SCOPED_TRACE(forGood ? "every allocation from the Nth on fails" : "the Nth allocation fails");
    int failures = 0;
    FailedKinds kinds;
    for (long n = 1;; ++n) {
      ASSERT_LT(n, 5000) << "the import never got through";
      ZTKSWON::SetLastErrorText(L"");
      meshes[0].DestroyTopology();
      meshes[1].DestroyTopology();
      const countinghost::Counters before = countinghost::Count();
      const ArmedRun run = RunArmed(
          n, forGood, [&] { return ImportMeshes(countinghost::Application(), meshes, 2, c.kind, c.multiBody, 1); });
      ASSERT_FALSE(run.thrown) << "an exception left the import, allocation " << n;
      ExpectEndedCleanly(before, n);
      if (!run.reached) {
        EXPECT_EQ(run.result, 1);
        break;
      }
      ++failures;
      kinds.Add(run);
      EXPECT_EQ(run.result, 0) << n;
      EXPECT_EQ(ZTKSWON::GetLastErrorText(), L"Not enough memory to import the meshes") << n;
    }
    EXPECT_GT(failures, 0) << c.kind << c.multiBody;
    EXPECT_GT(kinds[Alloc::Realloc], 0) << "no growth of the mesh arrays failed";
  }
}

// The geometry import draws every kind given; memory running out while one kind
// is drawn ends that kind only. Whichever allocation fails, nothing is thrown at
// the caller, every interface is released, the 3D sketch is left again, the
// document gets its redraw, and the result is 1, as for any builder failure.
TEST(OutOfMemory, EveryFailedAllocationLeavesTheGeometryImportFinished) {
  const ON_3dPointArray points = testcurve::Points({{1, 2, 3}});
  ON_ClassArray<ON_NurbsCurve> curves;
  curves.Append(testcurve::Make(2, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2}));
  curves.Append(testcurve::NurbForm(ON_Arc(ON_Circle(ON_3dPoint(0, 0, 0), 1.0), ON_PI / 2)));
  curves.Append(testcurve::NurbForm(ON_Arc(ON_Circle(ON_3dPoint(0, 0, 1), 1.0), 2 * ON_PI)));
  curves.Append(testcurve::OpenCubic());
  ON_ClassArray<ON_NurbsSurface> surfaces;
  AppendTwistedSquare(surfaces, 0.0);
  ON_ClassArray<ON_Brep> breps;
  AppendCube(breps, 0.0);
  ON_ClassArray<ON_Mesh> meshes;
  meshes.AppendNew() = testmesh::Tetrahedron();

  for (bool forGood : {false, true}) {
    SCOPED_TRACE(forGood ? "every allocation from the Nth on fails" : "the Nth allocation fails");
    int failures = 0;
    FailedKinds kinds;
    uint64_t drawnInFull = 0;
    for (long n = 1;; ++n) {
      ASSERT_LT(n, 20000) << "the import never got through";
      meshes[0].DestroyTopology();
      const countinghost::Counters before = countinghost::Count();
      const ArmedRun run = RunArmed(n, forGood, [&] {
        return ImportGeometry(countinghost::Application(), 0, 2, &points, &curves, &surfaces, &breps, &meshes, 1);
      });
      const BOOL result = run.result;
      const bool thrown = run.thrown, reached = run.reached;
      ASSERT_FALSE(thrown) << "an exception left the import, allocation " << n;
      const countinghost::Counters& after = countinghost::Count();
      EXPECT_EQ(after.refs, 0) << n;
      EXPECT_EQ(after.sketchCalls - before.sketchCalls, 2u) << "the 3D sketch not entered and left, allocation " << n;
      EXPECT_EQ(after.redraws - before.redraws, 1u) << n;
      EXPECT_EQ(result, 1) << n;
      const uint64_t drawn = after.entities - before.entities + after.lines - before.lines;
      if (!reached) {
        drawnInFull = drawn;
        break;
      }
      ++failures;
      kinds.Add(run);
    }
    EXPECT_GT(failures, 0);
    EXPECT_GT(kinds[Alloc::Realloc], 0) << "no growth of an openNURBS array failed";
    EXPECT_GT(kinds[Alloc::Calloc], 0) << "no NURBS data failed to be had";
    EXPECT_EQ(drawnInFull, 1u + 2u + 1u + 1u + 1u + 6u + 12u + 6u);  // point, curves, iso-curves, edges, mesh
  }
}

// The module's functions that allocate, called on their own, the sketch builders
// whose result is otherwise always 1 first: whichever allocation fails, once or
// for good, the result is 0 with the text for memory of the function's group,
// nothing is thrown and every entity handed out is released (LeakSanitizer sees
// what else is left); never a curve left out with a result of 1. When no failure
// is reached: the full result, the text the call gives anyway, and everything
// drawn.
TEST(OutOfMemory, EveryFailedAllocationFailsTheBuildersWithTheirText) {
  const ON_3dPointArray points = testcurve::Points({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  ON_ClassArray<ON_NurbsCurve> curves;
  curves.Append(testcurve::Make(2, {{0, 0, 0}, {1, 0, 0}}, {0, 1}));                             // a line
  curves.Append(testcurve::Make(2, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2}));               // two lines
  curves.Append(testcurve::NurbForm(ON_Arc(ON_Circle(ON_3dPoint(0, 0, 0), 1.0), ON_PI / 2)));  // an arc
  curves.Append(testcurve::NurbForm(ON_Arc(ON_Circle(ON_3dPoint(0, 0, 1), 1.0), 2 * ON_PI)));  // points
  curves.Append(testcurve::OpenCubic());                                                        // NURBS data
  curves.Append(testcurve::PeriodicCubic());                                                    // points
  ON_ClassArray<ON_NurbsSurface> surfaces;
  AppendTwistedSquare(surfaces, 0.0);
  AppendTwistedSquare(surfaces, 1.0);
  ON_ClassArray<ON_Brep> breps;
  AppendCube(breps, 0.0);
  AppendCube(breps, 2.0);
  const ON_Arc tilted = testcurve::ArcIn(ON_3dPoint(0, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1), 1.0, 1.0);
  ON_ClassArray<ON_Mesh> meshes;
  meshes.AppendNew() = testmesh::Tetrahedron();
  meshes.AppendNew() = testmesh::Cube();
  ON_Mesh& mesh = meshes[0];
  HostDocument* doc = countinghost::Document();
  const wchar_t* const sketchText = L"Not enough memory to create the sketch entities";
  const wchar_t* const meshText = L"Not enough memory to import the meshes";

  struct Call {
    const char* name;
    std::function<BOOL()> call;
    BOOL full;              // the result when no failure is reached
    const wchar_t* text;    // the text then
    uint64_t drawn;         // entities and lines then
    const wchar_t* memory;  // the text when memory ran out
  };
  const Call calls[] = {
      {"points", [&] { return CreateSketchPoints(doc, points, 1.0, 1); }, 1, L"", 3, sketchText},
      {"curves", [&] { return CreateSketchCurves(doc, curves, 1.0, 1); }, 1, L"", 3 + 4, sketchText},
      {"iso-curves", [&] { return CreateIsoCurveSketch(doc, surfaces[0], 1.0, 1); }, 1, L"", 6, sketchText},
      {"surfaces", [&] { return CreateSurfaceCurveSketches(doc, surfaces, 1.0, 1); }, 1, L"", 2 * 6, sketchText},
      {"brep edges", [&] { return CreateBrepEdgeSketch(doc, breps[0], 1.0, 1); }, 1, L"", 12, sketchText},
      {"breps", [&] { return CreateBrepCurveSketches(doc, breps, 1.0, 1); }, 1, L"", 2 * 12, sketchText},
      {"open spline", [&] { return CreateSketchSpline(doc, curves[4], 2.0); }, 1, L"", 1, sketchText},
      {"closed spline", [&] { return CreateSketchSpline(doc, curves[5], 2.0); }, 1, L"", 1, sketchText},
      {"tilted arc", [&] { return CreateSketchArc(doc, tilted, 2.0); }, 1, L"", 1, sketchText},
      {"spline through points", [&] { return CreateSketchSplineThroughPoints(doc, points, 2.0); }, 1, L"", 1,
       sketchText},
      {"mesh edges",
       [&] {
         mesh.DestroyTopology();
         return CreateSketchFromMesh(doc, mesh, 2.0, 1);
       },
       1, L"", 6, meshText},
      {"meshes' edges",
       [&] {
         meshes[0].DestroyTopology();
         meshes[1].DestroyTopology();
         return CreateSketchFromMeshes(doc, meshes, 2.0, 1);
       },
       1, L"", 6 + 12, meshText},
      {"solid without a part", [&] { return CreateSolidFromMesh(nullptr, mesh, 2.0, 1); }, 0,
       L"Unable to create new body", 0, meshText},
      {"mesh part without an application", [&] { return ImportMeshAsPart(nullptr, mesh, 2, ImportAsSolid, 1); }, 0,
       L"Unable to create new part", 0, meshText},
      {"geometry without an application",
       [&] { return ImportGeometry(nullptr, 0, 2, &points, nullptr, nullptr, nullptr, nullptr, 1); }, 0,
       L"Unable to create part", 0, sketchText},
  };
  FailedKinds kinds;
  for (const Call& c : calls)
    for (bool forGood : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (forGood ? ", every allocation from the Nth on" : ", the Nth allocation"));
      int failures = 0;
      for (long n = 1;; ++n) {
        ASSERT_LT(n, 20000) << "the call never got through";
        ZTKSWON::SetLastErrorText(L"");
        const countinghost::Counters before = countinghost::Count();
        const ArmedRun run = RunArmed(n, forGood, c.call);
        ASSERT_FALSE(run.thrown) << "an exception left the call, allocation " << n;
        const countinghost::Counters& after = countinghost::Count();
        EXPECT_EQ(after.refs, before.refs) << n;
        const std::wstring text = ZTKSWON::GetLastErrorText().GetString();
        if (!run.reached) {
          EXPECT_EQ(run.result, c.full);
          EXPECT_EQ(text, c.text);
          EXPECT_EQ(after.entities - before.entities + after.lines - before.lines, c.drawn);
          break;
        }
        ++failures;
        kinds.Add(run);
        EXPECT_EQ(run.result, 0) << n;
        EXPECT_EQ(text, c.memory) << n;
      }
      EXPECT_GT(failures, 0);
    }
  EXPECT_GT(kinds[Alloc::Realloc], 0) << "no growth of an openNURBS array failed";
  EXPECT_GT(kinds[Alloc::Calloc], 0) << "no NURBS data failed to be had";
}

// One Append to a full array of objects, with each allocation in turn failing:
// the array moves its elements into a new block, and an element that can only
// be copied may run out of memory on the way. The exception goes to the caller
// (the module's functions catch it), and the array keeps its elements whole;
// LeakSanitizer sees a block left behind. Returns how the failed allocations
// were made.
template <class T, class Whole>
FailedKinds ExpectGrowthKeepsTheElements(const T& item, Whole whole) {
  FailedKinds kinds;
  for (bool forGood : {false, true})
    for (long n = 1;; ++n) {
      SCOPED_TRACE(forGood ? "every allocation from the Nth on fails" : "the Nth allocation fails");
      if (n >= 1000) {
        ADD_FAILURE() << "the append never got through";
        break;
      }
      ON_ClassArray<T> array;
      for (int i = 0; i < 4; ++i) array.Append(item);
      EXPECT_EQ(array.Capacity(), 4);  // the next one grows it
      const ArmedRun run = RunArmed(n, forGood, [&] {
        array.Append(item);
        return 1;
      });
      if (!run.reached) {
        EXPECT_EQ(array.Count(), 5);
        break;
      }
      kinds.Add(run);
      EXPECT_TRUE(run.thrown) << n;
      EXPECT_EQ(array.Count(), 4) << n;
      for (int i = 0; i < array.Count(); ++i) EXPECT_TRUE(whole(array[i])) << "element " << i << ", allocation " << n;
    }
  return kinds;
}

TEST(OutOfMemory, AnArrayOfObjectsThatCannotGrowKeepsItsElements) {
  const FailedKinds meshes =
      ExpectGrowthKeepsTheElements(testmesh::Cube(), [](const ON_Mesh& m) { return m.VertexCount() == 8; });
  // A realloc from no block at all may be compiled as a malloc.
  EXPECT_GT(meshes[Alloc::Realloc] + meshes[Alloc::Malloc], 0) << "no copy of a mesh failed";
  const FailedKinds curves = ExpectGrowthKeepsTheElements(
      testcurve::OpenCubic(), [](const ON_NurbsCurve& c) { return c.CVCount() == 4 && c.IsValid(); });
  EXPECT_GT(curves[Alloc::Calloc], 0) << "no copy of a curve failed";
}

// A mesh appended to another, with each allocation in turn failing: the mesh
// stays as it was, never with vertices whose faces are missing. openNURBS's
// append throws; the module's AppendTriangle gives 0 with its text, the mesh
// unchanged as it promises for every refusal.
TEST(OutOfMemory, AMeshThatCannotTakeMoreStaysAsItWas) {
  const ON_Mesh cube = testmesh::Cube();
  struct Case {
    const char* name;
    BOOL (*append)(ON_Mesh& mesh, const ON_Mesh& cube);
    bool throws;
    int addV, addF;
  };
  const Case cases[] = {
      {"ON_Mesh::Append", [](ON_Mesh& m, const ON_Mesh& c) -> BOOL { return m.Append(c); }, true, 8, 6},
      {"AppendTriangle",
       [](ON_Mesh& m, const ON_Mesh&) { return AppendTriangle(m, ON_3dPoint(5, 0, 0), ON_3dPoint(6, 0, 0), {5, 1, 0}); },
       false, 3, 1},
  };
  for (const Case& c : cases) {
    FailedKinds kinds;
    for (bool forGood : {false, true})
      for (long n = 1;; ++n) {
        SCOPED_TRACE(std::string(c.name) + (forGood ? ", every allocation from the Nth on" : ", the Nth allocation"));
        ASSERT_LT(n, 1000) << "the append never got through";
        ON_Mesh mesh = testmesh::Tetrahedron();  // every array full: the append grows them
        const ArmedRun run = RunArmed(n, forGood, [&] { return c.append(mesh, cube); });
        if (!run.reached) {
          EXPECT_EQ(run.result, 1);
          EXPECT_EQ(mesh.VertexCount(), 4 + c.addV);
          EXPECT_EQ(mesh.FaceCount(), 4 + c.addF);
          break;
        }
        kinds.Add(run);
        EXPECT_EQ(run.thrown, c.throws) << n;
        EXPECT_EQ(run.result, c.throws ? -1 : 0) << n;  // no result when it throws
        EXPECT_EQ(mesh.VertexCount(), 4) << n;
        EXPECT_EQ(mesh.FaceCount(), 4) << n;
      }
    // A realloc from no block at all may be compiled as a malloc.
    EXPECT_GT(kinds[Alloc::Realloc] + kinds[Alloc::Malloc], 0) << c.name << ": no growth of the mesh failed";
  }
}

// The surface import: whichever allocation fails, nothing is thrown at the
// caller, every interface is released, a 3D sketch entered is left, the part is
// finished, and a failure comes with a text.
TEST(OutOfMemory, EveryFailedAllocationLeavesTheSurfaceImportFinished) {
  const ON_NurbsSurface relief = bridgetest::ReliefSurface();
  struct Case {
    const char* name;
    int kind;
    BOOL flat;
  };
  for (const Case& c : {Case{"flat slab", ImportAsSolid, 1}, Case{"offset slab", ImportAsSolid, 0},
                        Case{"iso-curves", ImportAs3DSketch, 0}})
    for (bool forGood : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (forGood ? ", every allocation from the Nth on fails" : ", the Nth fails"));
      int failures = 0;
      FailedKinds kinds;
      for (long n = 1;; ++n) {
        ASSERT_LT(n, 5000) << "the import never got through";
        ZTKSWON::SetLastErrorText(L"");
        const countinghost::Counters before = countinghost::Count();
        const ArmedRun run = RunArmed(
            n, forGood, [&] { return ImportSurface(countinghost::Application(), &relief, 0, c.kind, 2.0, c.flat, 1); });
        ASSERT_FALSE(run.thrown) << "an exception left the import, allocation " << n;
        ExpectEndedCleanly(before, n);
        if (run.result == 0) {
          EXPECT_FALSE(ZTKSWON::GetLastErrorText().IsEmpty()) << n;
        }
        if (!run.reached) {
          EXPECT_EQ(run.result, 1);
          EXPECT_EQ(countinghost::Count().finishes - before.finishes, 1u);
          break;
        }
        ++failures;
        kinds.Add(run);
      }
      EXPECT_GT(failures, 0);
      EXPECT_GT(kinds[Alloc::Calloc], 0) << "no NURBS data failed to be had";
    }
}

// Reading a body back: whichever allocation fails, the call fails with its own
// text, every face handed out is released, and nothing is thrown at the caller.
TEST(OutOfMemory, EveryFailedAllocationEndsReadingABodyCleanly) {
  memoryhost::Body body(200, 16);  // made before arming: the host never allocates
  for (bool forGood : {false, true}) {
    SCOPED_TRACE(forGood ? "every allocation from the Nth on fails" : "the Nth allocation fails");
    int failures = 0;
    FailedKinds kinds;
    for (long n = 1;; ++n) {
      ASSERT_LT(n, 5000) << "the read never got through";
      ZTKSWON::SetLastErrorText(L"");
      ON_Mesh mesh;
      const ArmedRun run = RunArmed(n, forGood, [&] { return GetMeshFromBody(body.Interface(), mesh); });
      ASSERT_FALSE(run.thrown) << "an exception left the read, allocation " << n;
      EXPECT_EQ(body.References(), 0) << n;
      if (!run.reached) {
        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(mesh.FaceCount(), body.Triangles());
        break;
      }
      ++failures;
      kinds.Add(run);
      EXPECT_EQ(run.result, 0) << n;
      EXPECT_EQ(ZTKSWON::GetLastErrorText(), L"Not enough memory to read the meshes") << n;
    }
    EXPECT_GT(failures, 0);
    EXPECT_GT(kinds[Alloc::Realloc], 0) << "no growth of the mesh arrays failed";
  }
}

}  // namespace

namespace {

// The sketch readers under the same failures: each ends with 0, its output empty
// (arcs: as it was) and nothing thrown, and GetSketchCurves with 0 and no curve,
// never with a shorter list; LeakSanitizer sees any curve or array left behind. A
// reader that the Nth allocation does not reach reads the whole sketch.
TEST(OutOfMemory, EveryFailedAllocationEndsTheSketchReadersCleanly) {
  HostSketch* sketch = countinghost::Sketch();
  constexpr int n2 = countinghost::kSketchRecords;
  struct Reader {
    const char* name;
    // Reads into outputs made before the failures are armed; gives the result and
    // the output's element count.
    std::pair<BOOL, int> (*read)(HostSketch*);
    int full;   // the count when nothing fails
    int empty;  // the count after a failure
    // When nothing failed: the spline curves are whole, with their 3 and 2 CVs.
    bool (*whole)();
  };
  static ON_ClassArray<ON_Line> lines;
  static ON_ClassArray<ON_Polyline> polylines;
  static ON_ClassArray<ON_NurbsCurve> splines;
  static ON_ClassArray<ON_Arc> arcs;
  static ON_CurveArray curves;
  auto any = [] { return true; };
  const Reader readers[] = {
      {"lines", [](HostSketch* s) { return std::pair{GetSketchLines(s, lines), lines.Count()}; }, n2, 0, any},
      {"polylines", [](HostSketch* s) { return std::pair{GetSketchPolylines(s, polylines), polylines.Count()}; },
       n2, 0, any},
      {"splines", [](HostSketch* s) { return std::pair{GetSketchSplines(s, splines), splines.Count()}; }, n2, 0,
       [] { return splines[0].CVCount() == 3 && splines[1].CVCount() == 2; }},
      {"arcs", [](HostSketch* s) { return std::pair{GetSketchArcs(s, arcs), arcs.Count()}; }, 1 + n2, 1, any},
      {"curves", [](HostSketch* s) { return std::pair{GetSketchCurves(s, curves), curves.Count()}; }, 4 * n2, 0,
       [] {
         const auto* a = dynamic_cast<const ON_NurbsCurve*>(curves[2 * n2]);
         const auto* b = dynamic_cast<const ON_NurbsCurve*>(curves[2 * n2 + 1]);
         return a && b && a->CVCount() == 3 && b->CVCount() == 2;
       }},
  };
  FailedKinds kinds;
  for (const Reader& r : readers) {
    for (bool forGood : {false, true}) {
      SCOPED_TRACE(std::string(r.name) + (forGood ? ", every allocation from the Nth on" : ", the Nth allocation"));
      int failures = 0;
      for (long n = 1;; ++n) {
        ASSERT_LT(n, 1000) << "the reader never got through";
        // What the outputs hold before: one element each, one arc to keep.
        lines.Destroy();
        lines.AppendNew();
        polylines.Destroy();
        polylines.AppendNew().Append(1, 1, 1);
        splines.Destroy();
        splines.AppendNew();
        arcs.Destroy();
        arcs.AppendNew();
        curves.Destroy();
        curves.Append(new ON_LineCurve());
        const int64_t refs = countinghost::Count().refs;
        std::pair<BOOL, int> got{-1, -1};
        const ArmedRun run = RunArmed(n, forGood, [&] {
          got = r.read(sketch);
          return got.first;
        });
        ASSERT_FALSE(run.thrown) << "an exception left the reader, allocation " << n;
        EXPECT_EQ(countinghost::Count().refs, refs);
        if (!run.reached) {
          EXPECT_EQ(got, (std::pair<BOOL, int>{1, r.full}));
          EXPECT_TRUE(r.whole()) << "a curve that memory left empty";
          break;
        }
        ++failures;
        kinds.Add(run);
        EXPECT_EQ(got, (std::pair<BOOL, int>{0, r.empty})) << n;
      }
      EXPECT_GT(failures, 0);
    }
  }
  EXPECT_GT(kinds[Alloc::Realloc], 0) << "no growth of a point array failed";
  EXPECT_GT(kinds[Alloc::Calloc], 0) << "no NURBS data failed to be had";
  lines.Destroy();
  polylines.Destroy();
  splines.Destroy();
  arcs.Destroy();
  curves.Destroy();
}

}  // namespace

// --- Reading meshes back: bodies, parts, components, assemblies, documents ------------
// The host here (memory_host.h) is made before arming and allocates nothing but
// the BSTRs it hands out, which come from the C heap.
namespace {

bool SameMesh(const ON_Mesh& a, const ON_Mesh& b) {
  auto same = [](const auto& x, const auto& y) {
    return x.Count() == y.Count() && (x.Count() == 0 || std::memcmp(x.Array(), y.Array(), x.SizeOfArray()) == 0);
  };
  return same(a.m_V, b.m_V) && same(a.m_F, b.m_F) && same(a.m_N, b.m_N) && same(a.m_T, b.m_T) &&
         same(a.m_C, b.m_C);
}

// A read of a body that fails, whichever allocation failed, leaves the caller's
// mesh exactly as it was.
TEST(OutOfMemory, AFailedBodyReadLeavesTheMeshAsItWas) {
  memoryhost::Body small(2, 1), body(200, 16);
  ON_Mesh before;
  ASSERT_EQ(GetMeshFromBody(small.Interface(), before), 1);
  before.m_C.Append(ON_Color(1, 2, 3));
  for (bool forGood : {false, true}) {
    SCOPED_TRACE(forGood ? "every allocation from the Nth on fails" : "the Nth allocation fails");
    int failures = 0;
    for (long n = 1;; ++n) {
      ASSERT_LT(n, 5000) << "the read never got through";
      ON_Mesh mesh(before);
      const ArmedRun run = RunArmed(n, forGood, [&] { return GetMeshFromBody(body.Interface(), mesh); });
      ASSERT_FALSE(run.thrown) << "an exception left the read, allocation " << n;
      EXPECT_EQ(body.References(), 0) << n;
      if (!run.reached) {
        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(mesh.FaceCount(), body.Triangles());
        EXPECT_EQ(mesh.m_C.Count(), 0);
        break;
      }
      ++failures;
      EXPECT_EQ(run.result, 0) << n;
      EXPECT_TRUE(SameMesh(mesh, before)) << "the mesh changed by a failed read, allocation " << n;
    }
    EXPECT_GT(failures, 0);
  }
}

// Reading a part, a component, an assembly or a document: whichever allocation
// fails, the read fails whole with its text and never succeeds with a mesh
// missing; nothing is thrown, every reference is released, and meshes and names
// are as they were at the call (empty for the reads that empty them first), of
// one length throughout.
TEST(OutOfMemory, EveryFailedAllocationFailsAMeshReadWhole) {
  memoryhost::Part pin(L"Pin", 1, 8, 4);
  memoryhost::Part plate(L"Plate", 2, 8, 4);
  memoryhost::Assembly assembly(pin, plate);
  auto references = [&] { return pin.References() + plate.References() + assembly.References(); };
  using Read = std::function<int(ON_ClassArray<ON_Mesh>&, CStringArray*)>;
  struct Reader {
    const char* name;
    Read read;
    int result;    // when nothing fails
    int appended;  // meshes, when nothing fails
    bool empties;  // the outputs are emptied first
  };
  const Reader readers[] = {
      {"part", [&](ON_ClassArray<ON_Mesh>& m, CStringArray* n) { return GetPartMeshes(plate.Interface(), m, n, -1); },
       1, 2, false},
      {"component", [&](ON_ClassArray<ON_Mesh>& m, CStringArray* n) { return GetComponentMeshes(assembly.B(), m, n); },
       1, 2, false},
      {"assembly", [&](ON_ClassArray<ON_Mesh>& m, CStringArray* n) { return GetAssemblyMeshes(assembly.Root(), m, n); },
       2, 4, false},
      {"assembly document",
       [&](ON_ClassArray<ON_Mesh>& m, CStringArray* n) {
         return GetAssemblyDocMeshes(assembly.DocumentInterface(), assembly.Interface(), m, n);
       },
       1, 4, true},
      {"part document",
       [&](ON_ClassArray<ON_Mesh>& m, CStringArray* n) { return GetDocumentMeshes(plate.DocumentInterface(), m, n); },
       1, 2, true},
      {"assembly as a document",
       [&](ON_ClassArray<ON_Mesh>& m, CStringArray* n) {
         return GetDocumentMeshes(assembly.DocumentInterface(), m, n);
       },
       1, 4, true},
  };
  for (const Reader& r : readers)
    for (bool withNames : {true, false})
      for (bool forGood : {false, true}) {
        SCOPED_TRACE(std::string(r.name) + (withNames ? ", with names" : ", without names") +
                     (forGood ? ", every allocation from the Nth on" : ", the Nth allocation"));
        const int kept = r.empties ? 0 : 1;
        int failures = 0;
        for (long n = 1;; ++n) {
          ASSERT_LT(n, 5000) << "the read never got through";
          ZTKSWON::SetLastErrorText(L"");
          ON_ClassArray<ON_Mesh> meshes;
          meshes.AppendNew();
          CStringArray names;
          names.Add(L"before");
          const ArmedRun run = RunArmed(n, forGood, [&] { return r.read(meshes, withNames ? &names : nullptr); });
          ASSERT_FALSE(run.thrown) << "an exception left the read, allocation " << n;
          EXPECT_EQ(references(), 0) << n;
          if (withNames) {
            EXPECT_EQ(names.GetSize(), meshes.Count()) << "names out of step, allocation " << n;
          }
          if (!run.reached) {
            EXPECT_EQ(run.result, r.result);
            EXPECT_EQ(meshes.Count(), kept + r.appended);
            break;
          }
          ++failures;
          EXPECT_EQ(run.result, 0) << n;
          EXPECT_EQ(ZTKSWON::GetLastErrorText().ToUtf8(), "Not enough memory to read the meshes") << n;
          EXPECT_EQ(meshes.Count(), kept) << "meshes left behind by a failed read, allocation " << n;
          if (withNames && kept) {
            EXPECT_EQ(names.GetSize(), 1) << n;
            EXPECT_EQ(names[0].ToUtf8(), "before") << n;
          }
        }
        EXPECT_GT(failures, 0);
      }
}

// The chain walk keeps a set of the links it passed: whichever allocation fails,
// the walk ends with its text (still 1), nothing thrown and every reference
// released; a walk the failure did not reach marks every link.
TEST(OutOfMemory, EveryFailedAllocationEndsTheChainWalkCleanly) {
  memoryhost::Chain chain(40);
  for (bool forGood : {false, true}) {
    SCOPED_TRACE(forGood ? "every allocation from the Nth on fails" : "the Nth allocation fails");
    int failures = 0;
    for (long n = 1;; ++n) {
      ASSERT_LT(n, 1000) << "the walk never got through";
      ZTKSWON::SetLastErrorText(L"");
      const int marks = chain.Marks();
      const ArmedRun run = RunArmed(n, forGood, [&] { return VisitHostObjectChain(chain.Interface()); });
      ASSERT_FALSE(run.thrown) << "an exception left the walk, allocation " << n;
      EXPECT_EQ(chain.References(), 0) << n;
      EXPECT_EQ(run.result, 1) << n;
      if (!run.reached) {
        EXPECT_EQ(chain.Marks() - marks, 40);
        break;
      }
      ++failures;
      EXPECT_EQ(ZTKSWON::GetLastErrorText().ToUtf8(), "Not enough memory to read the meshes") << n;
    }
    EXPECT_GT(failures, 0);
  }
}

}  // namespace
