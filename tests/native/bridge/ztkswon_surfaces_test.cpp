// The surface functions against the stand-in host, in both builds: the arrays of
// body methods 50, 46 and 53 and surface method 57 as the host received them, the
// results of 19, the failures and their texts, the faces of a slab in order, and
// the document calls of ImportSurface.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ComHolders.h"
#include "bridge_fixture.h"
#include "relief.h"

namespace {

using bridgetest::BridgeTest;
using bridgetest::Concat;
using bridgetest::Lines;
using bridgetest::ReliefSurface;
using standin::Fault;
using P3 = std::array<double, 3>;

// Quiet NaN, used for a CV coordinate that is not a number and for a thickness; the slab tests
// also pass -kNaN, so both signs of NaN are covered.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reads the bridge's last error text as UTF-8, so it can be compared with narrow string literals;
// each check reads whatever the most recent bridge call left.
std::string Text() { return ZTKSWON::GetLastErrorText().ToUtf8(); }

// A surface that is neither a plane nor a NURBS surface.
class SphereLikeSurface : public ON_Surface {
 public:
  // Every override gives a fixed answer: always valid, domain [0, 1] in both directions, a zero
  // point, no iso-curve and a box collapsed to the origin. What matters is only that it is neither
  // an ON_PlaneSurface nor an ON_NurbsSurface.
  bool IsValid(ON_TextLog*) const override { return true; }
  ON_Interval Domain(int) const override { return ON_Interval(0.0, 1.0); }
  // Only the point itself is written, three zeros, whatever derivative count is asked for.
  bool Evaluate(double, double, int, int, double* v, int, int*) const override {
    v[0] = v[1] = v[2] = 0.0;
    return true;
  }
  ON_Curve* IsoCurve(int, double) const override { return nullptr; }
  int Dimension() const override { return 3; }
  bool GetBBox(double* lo, double* hi, bool) const override {
    for (int i = 0; i < 3; ++i) lo[i] = hi[i] = 0.0;
    return true;
  }
  bool Transform(const ON_Xform&) override { return true; }
};

// Order 3 in u and 2 in v, 4 x 2 control points, CV (i, j) at (10 (i + 1), 20 (j + 1), 30 + i).
ON_NurbsSurface SmallSurface() {
  // Dimension 3, not rational, orders 3 and 2, 4 x 2 CVs. openNURBS holds order + CV count - 2
  // knots per direction: 3 + 4 - 2 = 5 in u and 2 + 2 - 2 = 2 in v.
  ON_NurbsSurface s(3, false, 3, 2, 4, 2);
  // Clamped u knots give the domain [0, 1], and v gives [0, 2]. The bounded-face test expects
  // exactly these values back as the range [0,1,0,2].
  const double u[] = {0, 0, 0.5, 1, 1}, v[] = {0, 2};
  for (int k = 0; k < 5; ++k) s.SetKnot(0, k, u[k]);
  for (int k = 0; k < 2; ++k) s.SetKnot(1, k, v[k]);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i) s.SetCV(i, j, ON_3dPoint(10.0 * (i + 1), 20.0 * (j + 1), 30.0 + i));
  return s;
}

// Rational, order 2 x 2 over [0, 1] x [0, 1]: CV (1, 0) has the homogeneous
// coordinates (2, 4, 6) and the weight 2, the others weight 1.
ON_NurbsSurface RationalSurface() {
  // Rational and bilinear: orders 2 x 2 and 2 x 2 CVs, so each direction holds 2 + 2 - 2 = 2
  // knots, 0 and 1.
  ON_NurbsSurface s(3, true, 2, 2, 2, 2);
  for (int dir = 0; dir < 2; ++dir) {
    s.SetKnot(dir, 0, 0.0);
    s.SetKnot(dir, 1, 1.0);
  }
  s.SetCV(0, 0, ON_4dPoint(0, 0, 0, 1));
  // Homogeneous (2, 4, 6) with weight 2 is the Euclidean point (1, 2, 3). At scale 0.01 this
  // becomes (0.01, 0.02, 0.03), which is what the host must receive.
  s.SetCV(1, 0, ON_4dPoint(2, 4, 6, 2));
  s.SetCV(0, 1, ON_4dPoint(0, 1, 0, 1));
  s.SetCV(1, 1, ON_4dPoint(1, 1, 0, 1));
  return s;
}

// Periodic in v only: order 2 x 3 with 2 x 5 CVs, uniform v knots, the last two
// CVs along v repeating the first two.
ON_NurbsSurface PeriodicInV() {
  // Orders 2 in u and 3 in v, with 2 x 5 CVs. The v knot count is 3 + 5 - 2 = 6.
  ON_NurbsSurface s(3, false, 2, 3, 2, 5);
  s.SetKnot(0, 0, 0.0);
  s.SetKnot(0, 1, 1.0);
  // v knots -1, 0, 1, 2, 3, 4 are uniform, as a periodic vector needs, so the domain starts below
  // zero.
  for (int k = 0; k < 6; ++k) s.SetKnot(1, k, k - 1.0);
  // For order 3, order - 1 = 2 CVs wrap around, so entries 3 and 4 repeat entries 0 and 1.
  const P3 ring[5] = {{0, 0, 0}, {0, 1, 1}, {0, 0, 2}, {0, 0, 0}, {0, 1, 1}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 5; ++j) s.SetCV(i, j, ON_3dPoint(ring[j][0] + i, ring[j][1], ring[j][2]));
  return s;
}

// Flattens the CVs with u varying fastest: i is the inner loop and j the outer, which is the
// host's point order. Every coordinate is multiplied by scale. GetCV into an ON_3dPoint yields the
// Euclidean point, so a rational CV arrives divided by its weight, and no weight is sent.
std::vector<double> ScaledCVs(const ON_NurbsSurface& s, double scale) {
  std::vector<double> out;
  ON_3dPoint p;
  for (int j = 0; j < s.CVCount(1); ++j)
    for (int i = 0; i < s.CVCount(0); ++i) {
      s.GetCV(i, j, p);
      out.insert(out.end(), {p.x * scale, p.y * scale, p.z * scale});
    }
  return out;
}

// One host call made to fail, the calls that then reach the host, and the text left.
struct FaultCase {
  // Label used by SCOPED_TRACE only.
  const char* name;
  // Interface name the fault is injected on, as it appears in the log, such as "HostBody".
  const char* role;
  // Method number on that interface; numbers 0 to 6 are never compared.
  int method;
  Fault fault;
  // The complete list of calls expected to reach the host, ending with the refused call.
  Lines calls;
  // The error text expected after the refusal.
  const char* text;
};

// The fault of the case alone, on an empty log.
void Arm(standin::StandInHost& host, const FaultCase& c) {
  // Faults and the log are cleared first, so no earlier case's fault fires again, and the call
  // list holds only this case's calls.
  host.ClearFaults();
  host.Log().Clear();
  host.InjectFault(c.role, c.method, c.fault);
}

class Surfaces : public BridgeTest {
 protected:
  void SetUp() override {
    // Each test starts with a new part document and a temporary body in it. The log is cleared
    // afterwards, so the setup calls never appear in Methods().
    HostOp::NewPart(host.Application(), part.Out());
    ASSERT_TRUE(part);
    ASSERT_EQ(HostOp::CreateTemporaryBody(part.Get(), body.Out()), S_OK);
    ASSERT_TRUE(body);
    host.Log().Clear();
  }
  // The most recently created document, which in these tests is the fixture's part.
  const standin::Document& Doc() const { return *host.Documents().back(); }
  // The surfaces of the body made last: the temporary body's until a build moves
  // them to the built body.
  const standin::BodySurfaces& Kept() const {
    const standin::BodySurfaces& temporary = Doc().TemporaryBodies().back()->Surfaces();
    // The temporary body's list is used while it holds surfaces, or when nothing has been built
    // yet. Once a build has moved the surfaces to a built body, the last built body's list is used
    // instead.
    if (!temporary.Surfaces().empty() || Doc().Bodies().empty()) return temporary;
    return Doc().Bodies().back()->Surfaces();
  }
  // The reference problems of everything but the fixture's own part and body.
  void CheckOtherReferences() const {
    // Prefixes of the form "HostPartDocument #<id>:" and "HostBody #<id>:", built from the
    // fixture's own object ids. Those objects are still held by the fixture, so their open
    // references are expected and are skipped.
    const std::string own[] = {
        "HostPartDocument #" + std::to_string(reinterpret_cast<standin::Face*>(part.Get())->ObjectId()) + ":",
        "HostBody #" + std::to_string(reinterpret_cast<standin::Face*>(body.Get())->ObjectId()) + ":"};
    // rfind(prefix, 0) == 0 is a starts-with test. Every other reported problem, such as a surface
    // the bridge did not let go of, fails the test.
    for (const std::string& problem : host.ReferenceProblems())
      if (problem.rfind(own[0], 0) != 0 && problem.rfind(own[1], 0) != 0) ADD_FAILURE() << problem;
  }
  // The calls made, as "HostBody.50", IUnknown and IDispatch left out.
  Lines Methods() const {
    // IUnknown has three methods and IDispatch adds four, so vtable slots 0 to 6 are dropped and
    // only the interfaces' own methods are listed.
    Lines out;
    for (const auto& r : host.Log().Records())
      if (r.method > 6) out.push_back(std::string(r.role) + "." + std::to_string(r.method));
    return out;
  }

  // Held for the whole test and released by CountedPtr. They are excluded from
  // CheckOtherReferences for that reason.
  CountedPtr<HostPartDocument> part;
  CountedPtr<HostBody> body;
};

// --- B-spline surfaces and planes --------------------------------------------------------

TEST_F(Surfaces, NurbsSurfaceArraysInTheHostsLayout) {
  struct Case {
    const char* name;
    ON_NurbsSurface surface;
    double scale;
    std::array<LONG, 8> header;
    std::vector<double> uKnots, vKnots;
  };
  // In each header, the third and fourth entries are the v then the u CV count (2, 4 for 4 x 2
  // CVs, and 5, 2 for 2 x 5). The sixth entry is 1 only for the v-periodic case. The seventh is 3
  // even for the rational case, because no weight is sent. Each sent knot vector is the openNURBS
  // one with its first and last knot repeated once, for example 5 knots become 7.
  const Case cases[] = {
      {"orders 3 x 2, 4 x 2 CVs",
       SmallSurface(),
       0.001,
       {3, 2, 2, 4, 0, 0, 3, 0},
       {0, 0, 0, 0.5, 1, 1, 1},
       {0, 0, 2, 2}},
      {"rational", RationalSurface(), 0.01, {2, 2, 2, 2, 0, 0, 3, 0}, {0, 0, 1, 1}, {0, 0, 1, 1}},
      {"periodic in v only", PeriodicInV(), 1.0, {2, 3, 5, 2, 0, 1, 3, 0}, {0, 0, 1, 1}, {-1, -1, 0, 1, 2, 3, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is cleared on its own, so Methods() shows only that case's single call.
    host.Log().Clear();
    HostSurface* surface = nullptr;
    // Returns 1 on success. On failure, the host's recorded reason for its last refusal is
    // printed.
    ASSERT_EQ(CreateNurbsSurface(body.Get(), surface, &c.surface, c.scale), 1) << Kept().LastRefusal();
    ASSERT_TRUE(surface);
    // The out variable must hold the very interface of the surface the host made last.
    EXPECT_EQ(static_cast<void*>(surface), Kept().Surfaces().back()->Interface());
    // The caller owns one reference to the returned surface and gives it back here.
    surface->Release();
    EXPECT_EQ(Methods(), (Lines{"HostBody.50"}));
    const standin::SurfaceArrays& sent = Kept().Surfaces().back()->Arrays();
    EXPECT_EQ(sent.header, c.header);
    EXPECT_EQ(sent.uKnots, c.uKnots);
    EXPECT_EQ(sent.vKnots, c.vKnots);
    // Points are compared exactly, so the scaling must be a plain multiply per coordinate.
    EXPECT_EQ(sent.points, ScaledCVs(c.surface, c.scale));
  }
  // Literally: u runs fastest, so the second point is CV (1, 0); scale 0.001 takes
  // (10, 20, 30) to (0.01, 0.02, 0.03) and leaves the knots alone.
  host.Log().Clear();
  const ON_NurbsSurface small = SmallSurface();
  HostSurface* surface = nullptr;
  ASSERT_EQ(CreateNurbsSurface(body.Get(), surface, &small, 0.001), 1);
  surface->Release();
  // The logged argument text is header, u knots, v knots, 24 point values (8 CVs times 3), then
  // "&" for the out parameter. The fifth point is CV (0, 1): (10, 40, 30) x 0.001 = (0.01, 0.04,
  // 0.03).
  EXPECT_EQ(host.Log().Args("HostBody", 50).front(),
            "[3,2,2,4,0,0,3,0],[0,0,0,0.5,1,1,1],[0,0,2,2],"
            "[0.01,0.02,0.03,0.02,0.02,0.031,0.03,0.02,0.032,0.04,0.02,0.033,"
            "0.01,0.04,0.03,0.02,0.04,0.031,0.03,0.04,0.032,0.04,0.04,0.033],&");
  // The rational surface's CV (1, 0) arrives as its Euclidean point (1, 2, 3), no weight.
  const standin::SurfaceArrays& rational = Kept().Surfaces()[1]->Arrays();  // the second case
  // 2 x 2 CVs times 3 coordinates gives 12 values.
  ASSERT_EQ(rational.points.size(), 12u);
  // Values 3 to 5 are the second point in u-fastest order, which is CV (1, 0).
  EXPECT_EQ((std::vector<double>(rational.points.begin() + 3, rational.points.begin() + 6)),
            (std::vector<double>{0.01, 0.02, 0.03}));
}

TEST_F(Surfaces, TheReliefArrivesAsTheArraysOfTheHostsOwnTests) {
  // At scale 1, the bridge's arrays must equal those that surfaces::Relief produces for the same
  // argument.
  const ON_NurbsSurface relief = ReliefSurface(5);
  HostSurface* surface = nullptr;
  ASSERT_EQ(CreateNurbsSurface(body.Get(), surface, &relief, 1.0), 1);
  surface->Release();
  const surfaces::BSplineIn expected = surfaces::Relief{1.0, 5}.Surface();
  const standin::SurfaceArrays& sent = Kept().Surfaces().back()->Arrays();
  EXPECT_EQ(sent.header, expected.header);
  EXPECT_EQ(sent.uKnots, expected.uKnots);
  EXPECT_EQ(sent.vKnots, expected.vKnots);
  EXPECT_EQ(sent.points, expected.points);
}

TEST_F(Surfaces, PlaneSendsItsScaledOriginAndItsUnitNormalOnly) {
  // Origin (100, 0, 0) with normal +z. At scale 0.0254 the origin becomes (2.54, 0, 0). The normal
  // is a direction and is not scaled.
  ON_PlaneSurface plane(ON_Plane(ON_3dPoint(100, 0, 0), ON_3dVector(0, 0, 1)));
  plane.SetExtents(0, ON_Interval(-5, 7), true);  // extents and domains are not sent
  plane.SetExtents(1, ON_Interval(2, 3), true);
  HostSurface* surface = nullptr;
  ASSERT_EQ(CreatePlaneSurface(body.Get(), surface, &plane, 0.0254), 1);
  ASSERT_TRUE(surface);
  surface->Release();
  // The whole log is a single call to method 46, whose only values are the origin and the normal.
  EXPECT_EQ(host.Log().Lines(), (Lines{"HostBody.46([2.54,0,0],[0,0,1],&)"}));

  // The normal (0, 3, 4) has length 5, so the host must receive the unit normal (0, 0.6, 0.8).
  // Normalizing may round, hence EXPECT_NEAR below.
  const ON_PlaneSurface tilted(ON_Plane(ON_3dPoint(1, 2, 3), ON_3dVector(0, 3, 4)));
  ASSERT_EQ(CreatePlaneSurface(body.Get(), surface, &tilted, 0.001), 1);
  surface->Release();
  const standin::SurfaceArrays& sent = Kept().Surfaces().back()->Arrays();
  EXPECT_EQ(sent.kind, standin::SurfaceKind::Plane);
  // The origin is compared exactly: each coordinate times 0.001.
  EXPECT_EQ(sent.origin, (P3{1 * 0.001, 2 * 0.001, 3 * 0.001}));
  EXPECT_NEAR(sent.normal[0], 0.0, 1e-15);
  EXPECT_NEAR(sent.normal[1], 0.6, 1e-15);
  EXPECT_NEAR(sent.normal[2], 0.8, 1e-15);
}

// Every failure of 50 and 46, S_FALSE included, with its text; a surface the host
// handed out with a failure is released, and the caller's variable stays null.
TEST_F(Surfaces, RefusedSurfacesLeaveNoSurfaceAndTheirText) {
  const ON_NurbsSurface nurbs = SmallSurface();
  const ON_PlaneSurface plane(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1)));
  struct Case {
    int method;
    Fault fault;
    const char* text;
  };
  // S_FALSE counts as a failure just as E_FAIL does. A success code that brings no surface gets
  // the separate "valid" text.
  const Case cases[] = {
      {50, Fault::Fail(E_FAIL), "Unable to create nurbs surface"},
      {50, Fault::Fail(S_FALSE), "Unable to create nurbs surface"},
      {50, Fault::After(S_FALSE), "Unable to create nurbs surface"},
      {50, Fault::NullOut(S_OK), "Unable to create valid nurbs surface"},
      {46, Fault::Fail(E_FAIL), "Unable to create plane surface"},
      {46, Fault::Fail(S_FALSE), "Unable to create plane surface"},
      {46, Fault::After(S_FALSE), "Unable to create plane surface"},
      {46, Fault::NullOut(S_OK), "Unable to create valid plane surface"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.method) + " " + c.text);
    // Only this case's fault is active; the earlier case's fault is cleared first.
    host.ClearFaults();
    host.InjectFault("HostBody", c.method, c.fault);
    // Cleared so that the check reads only this call's text.
    ZTKSWON::SetLastErrorText(L"");
    // The variable is preset to a non-null value, so the null check proves the failure path writes
    // null into it.
    HostSurface* surface = reinterpret_cast<HostSurface*>(&host);  // a stale value is overwritten
    const BOOL made = c.method == 50 ? CreateNurbsSurface(body.Get(), surface, &nurbs, 1.0)
                                     : CreatePlaneSurface(body.Get(), surface, &plane, 1.0);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(Text(), c.text);
    // Whatever surface the host handed out before failing must not keep a reference.
    CheckOtherReferences();
  }
}

// What no host would take is refused before the host is asked.
TEST_F(Surfaces, SurfacesThatAreNoValidGeometryAreRefusedBeforeTheHost) {
  ON_NurbsSurface decreasing = SmallSurface();
  // The fourth openNURBS knot, 0.25, falls below the third, 0.5.
  decreasing.SetKnot(0, 3, 0.25);  // 0, 0, 0.5, 0.25, 1
  ON_NurbsSurface zeroWeight = RationalSurface();
  // Weight 0 at CV (1, 1) leaves that CV without a Euclidean point.
  zeroWeight.SetCV(1, 1, ON_4dPoint(1, 1, 0, 0));
  ON_NurbsSurface notFinite = SmallSurface();
  notFinite.SetCV(2, 1, ON_3dPoint(kNaN, 0, 0));
  // A default-constructed surface, with no CVs or knots.
  const ON_NurbsSurface empty;
  const ON_NurbsSurface good = SmallSurface();
  struct Case {
    const char* name;
    HostBody* body;
    const ON_NurbsSurface* surface;
  };
  const Case cases[] = {
      {"knots that decrease", body.Get(), &decreasing},
      {"a weight of 0", body.Get(), &zeroWeight},
      {"a CV that is not a number", body.Get(), &notFinite},
      {"an empty surface", body.Get(), &empty},
      {"no surface", body.Get(), nullptr},
      {"no body", nullptr, &good},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostSurface* surface = nullptr;
    // Every case, including the null body and the null surface, is refused with the same text.
    EXPECT_EQ(CreateNurbsSurface(c.body, surface, c.surface, 1.0), 0);
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(Text(), "Unable to create nurbs surface");
  }
  const ON_PlaneSurface unset;
  HostSurface* surface = nullptr;
  EXPECT_EQ(CreatePlaneSurface(body.Get(), surface, &unset, 1.0), 0);
  // The out variable is still null from the refusal just before.
  EXPECT_EQ(CreatePlaneSurface(body.Get(), surface, nullptr, 1.0), 0);
  EXPECT_EQ(Text(), "Unable to create plane surface");
  // The log was cleared in SetUp, so a size of 0 proves none of these refusals reached the host.
  EXPECT_EQ(host.Log().Size(), 0u);
}

// --- trimming loops ------------------------------------------------------------------------

ON_NurbsCurve Curve(int order, std::vector<double> knots, std::vector<ON_4dPoint> cvs, bool rational = false) {
  // Dimension 3, with a CV count taken from the list. The caller must pass order + CV count - 2
  // knots.
  ON_NurbsCurve c(3, rational, order, static_cast<int>(cvs.size()));
  for (size_t k = 0; k < knots.size(); ++k) c.SetKnot(static_cast<int>(k), knots[k]);
  for (size_t i = 0; i < cvs.size(); ++i) c.SetCV(static_cast<int>(i), cvs[i]);
  return c;
}

// The unit square in z = 0 as four curves of different kinds, not head to tail.
ON_ClassArray<ON_NurbsCurve> SquareOfFourCurves() {
  ON_ClassArray<ON_NurbsCurve> curves;
  // A line from (0, 0) to (1, 0) over knots 2 and 5. The domain is not [0, 1], and the knots are
  // sent as given, padded to 2, 2, 5, 5.
  curves.Append(Curve(2, {2, 5}, {{0, 0, 0, 1}, {1, 0, 0, 1}}));
  // A rational quadratic from (1, 0) to (1, 1). The homogeneous middle CV (3, 1, 0, 2) divides to
  // (1.5, 0.5, 0).
  curves.Append(Curve(3, {0, 0, 1, 1}, {{1, 0, 0, 1}, {3, 1, 0, 2}, {1, 1, 0, 1}}, true));  // middle (1.5, 0.5, 0)
  // A cubic with 5 CVs, from (1, 1) to (0, 1), with 4 + 5 - 2 = 7 knots.
  curves.Append(Curve(4, {0, 0, 0, 0.5, 1, 1, 1},
                      {{1, 1, 0, 1}, {0.75, 1.25, 0, 1}, {0.5, 1.5, 0, 1}, {0.25, 1.25, 0, 1}, {0, 1, 0, 1}}));
  // Runs from (0, 0) up to (0, 1), against the direction of travel around the square. The loop is
  // sent as given.
  curves.Append(Curve(2, {0, 1}, {{0, 0, 0, 1}, {0, 1, 0, 1}}));
  return curves;
}

TEST_F(Surfaces, TrimmingLoopArraysCurveAfterCurve) {
  const double scale = 0.01;
  ON_NurbsCurve ring;
  const ON_3dPoint corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // Order 4 over 4 points gives 4 + 3 = 7 CVs and 7 + 4 - 2 = 9 uniform knots, -2 to 6. These are
  // sent padded to 11, as {-2, -2, ..., 6, 6}.
  ASSERT_TRUE(ring.CreatePeriodicUniformNurbs(3, 4, 4, corners));
  ON_ClassArray<ON_NurbsCurve> one;
  one.Append(ring);
  struct Expected {
    std::vector<LONG> orders, dimensions, periodic, knotCounts, cvCounts;
    std::vector<double> knots;
  };
  struct Case {
    const char* name;
    ON_ClassArray<ON_NurbsCurve> curves;
    Expected expected;
  };
  const Case cases[] = {
      {"four curves",
       SquareOfFourCurves(),
       {{2, 3, 4, 2}, {-3, 3, 3, 3}, {0, 0, 0, 0}, {4, 6, 9, 4}, {2, 3, 5, 2}, {2, 2, 5,   5, 0, 0, 0, 1, 1, 1, 0, 0,
                                                                                0, 0, 0.5, 1, 1, 1, 1, 0, 0, 1, 1}}},
      {"one periodic curve", one, {{4}, {-3}, {1}, {11}, {7}, {-2, -2, -1, 0, 1, 2, 3, 4, 5, 6, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostSurface* surface = nullptr;
    const ON_PlaneSurface floor(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1)));
    // Each case adds a new plane to the temporary body. The log is cleared after that, so only the
    // loop call is compared.
    ASSERT_EQ(CreatePlaneSurface(body.Get(), surface, &floor, scale), 1);
    host.Log().Clear();
    EXPECT_EQ(AddTrimmingLoop(surface, c.curves, scale), 1) << Kept().Surfaces().back()->LastRefusal();
    // On success, the caller's variable still holds the same surface.
    EXPECT_EQ(static_cast<void*>(surface), Kept().Surfaces().back()->Interface());  // the variable is kept
    surface->Release();
    ASSERT_EQ(Methods(), (Lines{"HostSurface.57"}));
    const std::string args = host.Log().Of("HostSurface", 57)[0].args;
    // Method 57's last argument is logged as null.
    EXPECT_EQ(args.substr(args.size() - 5), ",null");
    ASSERT_EQ(Kept().Surfaces().back()->Loops().size(), 1u);
    const standin::TrimLoop& sent = Kept().Surfaces().back()->Loops()[0];
    EXPECT_EQ(sent.orders, c.expected.orders);
    EXPECT_EQ(sent.dimensions, c.expected.dimensions);
    EXPECT_EQ(sent.periodic, c.expected.periodic);
    EXPECT_EQ(sent.knotCounts, c.expected.knotCounts);
    EXPECT_EQ(sent.cvCounts, c.expected.cvCounts);
    EXPECT_EQ(sent.knots, c.expected.knots);
    // Expected points: every curve's Euclidean CVs, scaled, curve after curve, in loop order.
    std::vector<double> points;
    ON_3dPoint p;
    for (int k = 0; k < c.curves.Count(); ++k)
      for (int i = 0; i < c.curves[k].CVCount(); ++i) {
        c.curves[k].GetCV(i, p);
        points.insert(points.end(), {p.x * scale, p.y * scale, p.z * scale});
      }
    EXPECT_EQ(sent.points, points);
  }
  // The rational curve's middle CV arrives as its Euclidean point, no weight.
  const standin::TrimLoop& square = Kept().Surfaces()[0]->Loops()[0];
  EXPECT_EQ((std::vector<double>(square.points.begin() + 9, square.points.begin() + 12)),
            (std::vector<double>{1.5 * scale, 0.5 * scale, 0}));
}

TEST_F(Surfaces, TrimmingLoopFailures) {
  const ON_PlaneSurface floor(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1)));
  HostSurface* surface = nullptr;
  ASSERT_EQ(CreatePlaneSurface(body.Get(), surface, &floor, 1.0), 1);
  // Attach takes over the reference returned above, so the surface is released when the test ends.
  const CountedPtr<HostSurface> held = CountedPtr<HostSurface>::Attach(surface);
  host.Log().Clear();

  const ON_ClassArray<ON_NurbsCurve> none;
  // An array with no curves is the only case with the "empty" text.
  EXPECT_EQ(AddTrimmingLoop(surface, none, 1.0), 0);
  EXPECT_EQ(Text(), "Unable to add empty trimming loop");
  EXPECT_EQ(host.Log().Size(), 0u);

  ON_ClassArray<ON_NurbsCurve> withEmpty = SquareOfFourCurves();
  withEmpty[2] = ON_NurbsCurve();  // what an iso-curve that could not be had leaves
  EXPECT_EQ(AddTrimmingLoop(surface, withEmpty, 1.0), 0);
  ON_ClassArray<ON_NurbsCurve> zeroWeight = SquareOfFourCurves();
  // SetCV returns true for weight 0. The curve remains a valid NURBS curve, but that CV cannot be
  // divided down to a point.
  ASSERT_TRUE(zeroWeight[1].SetCV(1, ON_4dPoint(1, 1, 0, 0)));  // valid, but has no Euclidean point there
  EXPECT_EQ(AddTrimmingLoop(surface, zeroWeight, 1.0), 0);
  HostSurface* noSurface = nullptr;
  EXPECT_EQ(AddTrimmingLoop(noSurface, SquareOfFourCurves(), 1.0), 0);
  // The text left is that of the last refusal, the null surface. These refusals all use this text.
  EXPECT_EQ(Text(), "Unable to add trimming loop");
  // None of the four refusals reached the host.
  EXPECT_EQ(host.Log().Size(), 0u);

  ZTKSWON::SetLastErrorText(L"");
  // S_FALSE from method 57 is a failure, with the same text as the refusals before the host is
  // called.
  host.InjectFault("HostSurface", 57, Fault::Fail(S_FALSE));
  EXPECT_EQ(AddTrimmingLoop(surface, SquareOfFourCurves(), 1.0), 0);
  EXPECT_EQ(Text(), "Unable to add trimming loop");
  // Exactly one call to method 57, the refused one.
  EXPECT_EQ(host.Log().Count("HostSurface", 57), 1u);
}

// --- faces --------------------------------------------------------------------------------

TEST_F(Surfaces, BoundedFaceOverTheSurfacesDomainAtAnyScale) {
  ON_NurbsSurface surface = SmallSurface();  // [0, 1] x [0, 2]
  const ON_ClassArray<ON_NurbsCurve> none;
  // The range sent to method 53 must not depend on the scale.
  for (double scale : {1.0, 0.001, 0.0254}) {
    SCOPED_TRACE(scale);
    host.Log().Clear();
    EXPECT_EQ(CreateTrimmedSurface(body.Get(), &surface, none, scale), 1) << Kept().LastRefusal();
    EXPECT_EQ(Methods(), (Lines{"HostBody.50", "HostBody.53"}));
    // The range is the surface's domain, u [0, 1] and v [0, 2], unscaled at every scale.
    EXPECT_EQ(host.Log().Args("HostBody", 53), (Lines{"1,1,[0,1,0,2]"}));
    CheckOtherReferences();  // the host surface is let go of, the face stays
  }
  // One face per scale, all on the same temporary body.
  EXPECT_EQ(Kept().Faces().size(), 3u);
}

TEST_F(Surfaces, APlaneWithTrimCurvesGoesToFortySixAndNeverToFifty) {
  const ON_PlaneSurface floor(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1)));
  EXPECT_EQ(CreateTrimmedSurface(body.Get(), &floor, SquareOfFourCurves(), 0.001), 1) << Kept().LastRefusal();
  // A plane with trims goes through method 46, a loop on 57, and a face from 19. Neither 50 nor 53
  // is called.
  EXPECT_EQ(Methods(), (Lines{"HostBody.46", "HostSurface.57", "HostBody.19"}));
  ASSERT_EQ(Kept().Faces().size(), 1u);
  EXPECT_TRUE(Kept().Faces()[0].trimmed);
}

TEST_F(Surfaces, TrimmedSurfaceFailuresKeepTheirTextAndReleaseTheSurface) {
  const ON_PlaneSurface floor(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, 1)));
  const ON_NurbsSurface nurbs = SmallSurface();
  const ON_ClassArray<ON_NurbsCurve> none;
  const ON_ClassArray<ON_NurbsCurve> square = SquareOfFourCurves();
  struct Case {
    FaultCase fault;
    const ON_Surface* surface;
    const ON_ClassArray<ON_NurbsCurve>* trims;
  };
  // The full call sequence for a plane with trims; the three cases that fail late expect all of
  // it.
  const Lines trimmed = {"HostBody.46", "HostSurface.57", "HostBody.19"};
  const Case cases[] = {
      {{"19 makes no face", "HostBody", 19, Fault::NullOut(S_OK), trimmed, "Unable to create trimmed surface"},
       &floor,
       &square},
      {{"19 gives S_FALSE", "HostBody", 19, Fault::Fail(S_FALSE), trimmed, "Unable to create trimmed surface"},
       &floor,
       &square},
      {{"57 fails",
        "HostSurface",
        57,
        Fault::Fail(E_FAIL),
        {"HostBody.46", "HostSurface.57"},
        "Unable to add trimming loop"},
       &floor,
       &square},
      {{"46 fails", "HostBody", 46, Fault::After(E_FAIL), {"HostBody.46"}, "Unable to create plane surface"},
       &floor,
       &square},
      {{"53 gives S_FALSE",
        "HostBody",
        53,
        Fault::Fail(S_FALSE),
        {"HostBody.50", "HostBody.53"},
        "Unable to create bounded surface"},
       &nurbs,
       &none},
      {{"50 makes no surface",
        "HostBody",
        50,
        Fault::NullOut(S_OK),
        {"HostBody.50"},
        "Unable to create valid nurbs surface"},
       &nurbs,
       &none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault.name);
    // Each case starts with only its own fault and an empty log.
    Arm(host, c.fault);
    EXPECT_EQ(CreateTrimmedSurface(body.Get(), c.surface, *c.trims, 1.0), 0);
    // The calls stop at the refused method; nothing after it reaches the host.
    EXPECT_EQ(Methods(), c.fault.calls);
    EXPECT_EQ(Text(), c.fault.text);
    // A surface that was made before the refusal must not be left with a reference.
    CheckOtherReferences();
  }
}

// Neither a plane nor a NURBS surface: no host surface to trim or bound, so no host call.
TEST_F(Surfaces, OtherSurfacesAreRefusedWithATextOfTheirOwn) {
  const SphereLikeSurface other;
  // Both with and without trims, the refusal happens before any host call.
  for (const ON_ClassArray<ON_NurbsCurve>& trims : {ON_ClassArray<ON_NurbsCurve>(), SquareOfFourCurves()}) {
    EXPECT_EQ(CreateTrimmedSurface(body.Get(), &other, trims, 1.0), 0);
    EXPECT_EQ(Text(), "Unable to create surface that is neither a plane nor a nurbs surface");
    // A null surface is refused as well; its text is not checked.
    EXPECT_EQ(CreateTrimmedSurface(body.Get(), nullptr, trims, 1.0), 0);
  }
  // Nothing reached the host for any of the four calls.
  EXPECT_EQ(host.Log().Size(), 0u);
}

// --- slabs ----------------------------------------------------------------------------------

// The relief's corners (model units): top at (u, v), and the bottom under them.
struct Corners {
  P3 top[4], bottom[4];  // (umin, vmin), (umax, vmin), (umax, vmax), (umin, vmax)
  // The top corners are the relief's CVs (0, 0), (3, 0), (3, 3) and (0, 3). With a flat base,
  // every bottom corner lies at ZMin() - thickness. With an offset base, each bottom corner lies
  // at its own top z - thickness.
  Corners(double thickness, bool flat) {
    const surfaces::Relief r;
    const P3 t[4] = {r.Cv(0, 0), r.Cv(3, 0), r.Cv(3, 3), r.Cv(0, 3)};
    for (int k = 0; k < 4; ++k) {
      top[k] = t[k];
      bottom[k] = {t[k][0], t[k][1], (flat ? surfaces::Relief::ZMin() : t[k][2]) - thickness};
    }
  }
};

// Curve ends are evaluated points: equal to the corners within rounding.
bool Near(const P3& a, const P3& b) {
  // The tolerance is an absolute 1e-12 per coordinate.
  for (size_t i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > 1e-12) return false;
  return true;
}

struct Ends {
  P3 start, end;
  // Lets EXPECT_EQ on vectors of Ends compare within that tolerance.
  bool operator==(const Ends& o) const { return Near(start, o.start) && Near(end, o.end); }
};

// Gives gtest a readable form of each pair when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Ends& e) {
  return os << "(" << e.start[0] << "," << e.start[1] << "," << e.start[2] << ")->(" << e.end[0] << "," << e.end[1]
            << "," << e.end[2] << ")";
}

// The first and last control point of every curve of the loop, in model units.
std::vector<Ends> LoopEnds(const standin::TrimLoop& loop, double scale) {
  std::vector<Ends> out;
  // Each curve's first CV and last CV (at index count - 1) are divided by the scale to return to
  // model units. Every curve must have at least one point.
  for (size_t k = 0; k < loop.Count(); ++k) {
    const standin::LoopCurve c = loop.Curve(k);
    const double* last = c.points + 3 * (c.count - 1);
    out.push_back({{c.points[0] / scale, c.points[1] / scale, c.points[2] / scale},
                   {last[0] / scale, last[1] / scale, last[2] / scale}});
  }
  return out;
}

TEST_F(Surfaces, SlabFacesInOrderWithTheirPlanesAndLoops) {
  const ON_NurbsSurface relief = ReliefSurface();
  for (const bool flat : {true, false}) {
    SCOPED_TRACE(flat ? "flat base" : "offset base");
    host.Log().Clear();
    // Thickness 2 at scale 1, so host lengths equal model lengths.
    EXPECT_EQ(CreateBodyFromSurface(part.Get(), &relief, 2.0, flat, 1.0), 1)
        << Doc().TemporaryBodies().back()->BuildProblem();
    const Lines side = {"HostBody.46", "HostSurface.57", "HostBody.19"};
    // A new body (31), the top face (50 and 53), four trimmed side planes, then the bottom face,
    // either a trimmed plane or an offset B-spline, and finally the build (12).
    EXPECT_EQ(Methods(), Concat({{"HostPartDocument.31", "HostBody.50", "HostBody.53"},
                                 side,
                                 side,
                                 side,
                                 side,
                                 flat ? side : Lines{"HostBody.50", "HostBody.53"},
                                 {"HostBody.12"}}));
    ASSERT_FALSE(Doc().Bodies().empty());
    // After the build, the surfaces belong to the built body.
    const standin::BodySurfaces& made = Doc().Bodies().back()->Surfaces();
    // The top surface, four sides and the bottom make six.
    ASSERT_EQ(made.Surfaces().size(), 6u);
    EXPECT_EQ(made.Faces().size(), 6u);

    const Corners c(2.0, flat);
    const P3* t = c.top;
    const P3* b = c.bottom;
    struct Face {
      P3 origin, normal;
      std::vector<Ends> loop;
    };
    // Sides in the order vmin, umax, vmax, umin. Each loop is the top edge, two corner edges and
    // the bottom edge, with every curve ending as given here. For example, the vmax top edge runs
    // from t3 to t2.
    std::vector<Face> faces = {
        {t[0], {0, -1, 0}, {{t[0], t[1]}, {t[0], b[0]}, {b[0], b[1]}, {t[1], b[1]}}},
        {t[1], {1, 0, 0}, {{t[1], t[2]}, {t[1], b[1]}, {b[1], b[2]}, {t[2], b[2]}}},
        {t[3], {0, 1, 0}, {{t[3], t[2]}, {t[2], b[2]}, {b[3], b[2]}, {t[3], b[3]}}},
        {t[0], {-1, 0, 0}, {{t[0], t[3]}, {t[3], b[3]}, {b[0], b[3]}, {t[0], b[0]}}},
    };
    if (flat) faces.push_back({b[0], {0, 0, -1}, {{b[0], b[1]}, {b[1], b[2]}, {b[3], b[2]}, {b[0], b[3]}}});
    for (size_t f = 0; f < faces.size(); ++f) {
      SCOPED_TRACE("face " + std::to_string(f + 1));
      // Index 0 is the top surface, so the sides start at 1.
      const standin::Surface& s = *made.Surfaces()[f + 1];
      ASSERT_EQ(s.Arrays().kind, standin::SurfaceKind::Plane);
      EXPECT_TRUE(Near(s.Arrays().origin, faces[f].origin));
      // Normals are compared exactly: axis directions with no rounding.
      EXPECT_EQ(s.Arrays().normal, faces[f].normal);
      ASSERT_EQ(s.Loops().size(), 1u);
      EXPECT_EQ(LoopEnds(s.Loops()[0], 1.0), faces[f].loop);
    }
    if (flat) {
      // The flat bottom edges are straight lines at zmin - thickness = -1.
      const standin::TrimLoop& floor = made.Surfaces()[5]->Loops()[0];
      EXPECT_EQ(floor.orders, (std::vector<LONG>{2, 2, 2, 2}));
      // The flat bottom's origin is its first bottom corner, b[0] at x and y 0.
      EXPECT_TRUE(Near(made.Surfaces()[5]->Arrays().origin, P3{0, 0, -1}));
    } else {
      // The bottom is the surface moved down by 2, over the same domain; the bottom
      // edges are the top edges moved down by 2.
      const standin::SurfaceArrays& base = made.Surfaces()[5]->Arrays();
      const standin::SurfaceArrays& top = made.Surfaces()[0]->Arrays();
      EXPECT_EQ(base.kind, standin::SurfaceKind::BSpline);
      EXPECT_EQ(base.uKnots, top.uKnots);
      EXPECT_EQ(base.vKnots, top.vKnots);
      std::vector<double> moved = top.points;
      // Every third value, starting at index 2, is a z, and each is lowered by the thickness.
      for (size_t i = 2; i < moved.size(); i += 3) moved[i] -= 2.0;
      EXPECT_EQ(base.points, moved);
      EXPECT_FALSE(made.Faces()[5].trimmed);
      // The offset bottom is bounded, not trimmed, over the range [0, 10] x [0, 20].
      EXPECT_EQ(made.Faces()[5].range, (std::array<double, 4>{0, 10, 0, 20}));
      const standin::TrimLoop& side = made.Surfaces()[1]->Loops()[0];
      // Curves 0 and 2 of the vmin side's loop are its top and bottom edges.
      const standin::LoopCurve topEdge = side.Curve(0), bottomEdge = side.Curve(2);
      ASSERT_EQ(topEdge.count, bottomEdge.count);
      for (int i = 0; i < 3 * topEdge.count; ++i)
        EXPECT_EQ(bottomEdge.points[i], topEdge.points[i] - (i % 3 == 2 ? 2.0 : 0.0)) << i;
    }
  }
}

// A bicubic relief over [0, 10] x [0, 20] that dips inside: its corners stand at
// z 5, 7, 6.5 and 5.5 and every other boundary control point at 6, while the inner
// control points go down to 1, the minimum of its bounding box. Its edge vmin runs
// from (0, 0, 5) to (10, 0, 7).
ON_NurbsSurface DippingRelief() {
  // The corners are z[0][0] = 5, z[3][0] = 7, z[3][3] = 6.5 and z[0][3] = 5.5. The inner z[1][1] =
  // 1 is the lowest CV.
  const double z[4][4] = {{5, 6, 6, 5.5}, {6, 1, 6, 6}, {6, 6, 2, 6}, {7, 6, 6, 6.5}};  // [i along u][j along v]
  // Order 4 with 4 CVs in each direction is a single bicubic patch, with 4 + 4 - 2 = 6 knots each:
  // 0, 0, 0, 10, 10, 10 in u and 0, 0, 0, 20, 20, 20 in v.
  ON_NurbsSurface s(3, false, 4, 4, 4, 4);
  for (int k = 0; k < 6; ++k) {
    s.SetKnot(0, k, k < 3 ? 0.0 : 10.0);
    s.SetKnot(1, k, k < 3 ? 0.0 : 20.0);
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) s.SetCV(i, j, ON_3dPoint(10.0 * i / 3, 20.0 * j / 3, z[i][j]));
  return s;
}

// The flat base lies at the bounding box's lowest z less the thickness, 1 - 2,
// however high the edges and corners stand above it.
TEST_F(Surfaces, FlatBaseLiesBelowTheLowestPointOfTheBoundingBox) {
  const ON_NurbsSurface dip = DippingRelief();
  // The box minimum, 1, comes from the inner CV and not from any edge.
  ASSERT_EQ(dip.BoundingBox().m_min.z, 1.0);
  // The base goes at 1 - 2 = -1, even though the lowest edge point stands at 5.
  EXPECT_EQ(CreateBodyFromSurface(part.Get(), &dip, 2.0, 1, 1.0), 1) << Doc().TemporaryBodies().back()->BuildProblem();
  ASSERT_FALSE(Doc().Bodies().empty());
  const standin::BodySurfaces& made = Doc().Bodies().back()->Surfaces();
  ASSERT_EQ(made.Surfaces().size(), 6u);
  const P3 t[4] = {{0, 0, 5}, {10, 0, 7}, {10, 20, 6.5}, {0, 20, 5.5}};
  const P3 b[4] = {{0, 0, -1}, {10, 0, -1}, {10, 20, -1}, {0, 20, -1}};
  // The side vmin: the top edge, the corner edges down to -1, and the bottom edge
  // from (0, 0, -1) to (10, 0, -1).
  EXPECT_EQ(LoopEnds(made.Surfaces()[1]->Loops().at(0), 1.0),
            (std::vector<Ends>{{t[0], t[1]}, {t[0], b[0]}, {b[0], b[1]}, {t[1], b[1]}}));
  const standin::Surface& floor = *made.Surfaces()[5];
  // Compared exactly: (0, 0, -1) is free of rounding.
  EXPECT_EQ(floor.Arrays().origin, b[0]);
  EXPECT_EQ(floor.Arrays().normal, (P3{0, 0, -1}));
  EXPECT_EQ(LoopEnds(floor.Loops().at(0), 1.0),
            (std::vector<Ends>{{b[0], b[1]}, {b[1], b[2]}, {b[3], b[2]}, {b[0], b[3]}}));
}

// A bottom face the host refuses fails the slab with that face's text, whichever
// host call of the face refuses, for both bases; the sides are all made first.
TEST_F(Surfaces, ARefusedBottomFaceFailsTheSlab) {
  const ON_NurbsSurface relief = ReliefSurface();
  const Lines side = {"HostBody.46", "HostSurface.57", "HostBody.19"};
  const Lines sides = Concat({side, side, side, side});
  struct Case {
    const char* name;
    bool flat;
    const char* role;
    int method;
    int nth;  // the call of the slab that is refused
    Fault fault;
    Lines bottomCalls;
    const char* text;
  };
  const Case cases[] = {
      {"flat: no trimmed face", true, "HostBody", 19, 5, Fault::NullOut(S_OK), side,
       "Unable to create trimmed surface"},
      {"flat: trimmed face S_FALSE", true, "HostBody", 19, 5, Fault::After(S_FALSE), side,
       "Unable to create trimmed surface"},
      {"flat: no loop", true, "HostSurface", 57, 5, Fault::Fail(E_FAIL), {"HostBody.46", "HostSurface.57"},
       "Unable to add trimming loop"},
      {"flat: no plane", true, "HostBody", 46, 5, Fault::Fail(E_FAIL), {"HostBody.46"},
       "Unable to create plane surface"},
      {"offset: not bounded", false, "HostBody", 53, 1, Fault::Fail(S_FALSE), {"HostBody.50", "HostBody.53"},
       "Unable to create bounded surface"},
      {"offset: no surface", false, "HostBody", 50, 1, Fault::NullOut(S_OK), {"HostBody.50"},
       "Unable to create valid nurbs surface"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.ClearFaults();
    host.Log().Clear();
    Fault fault = c.fault;
    // The host's call count runs on across cases, so the current count is added. With a flat base,
    // 46, 57 and 19 are called once per side, and the fifth call is the bottom's. With an offset
    // base, 50 and 53 are first called for the bottom.
    fault.onCall = static_cast<int>(host.CallCount(c.role, c.method)) + c.nth;
    host.InjectFault(c.role, c.method, fault);
    ZTKSWON::SetLastErrorText(L"");
    // The slab works on an existing body, so no new body, top face or build call is made.
    EXPECT_EQ(CreateSlabFromSurface(body.Get(), &relief, 2.0, c.flat, 1.0), 0);
    // All four sides are made before the bottom is refused.
    EXPECT_EQ(Methods(), Concat({sides, c.bottomCalls}));
    EXPECT_EQ(Text(), c.text);
    CheckOtherReferences();
  }
}

// No slab: the body holds the top face only, and the host is still asked to build
// it. A modeller refuses a lone open sheet; without a kernel the host builds it.
TEST_F(Surfaces, ThicknessZeroNegativeOrNaNMakesNoSlab) {
  const ON_NurbsSurface relief = ReliefSurface();
  // Zero, negative and either NaN all skip the slab, and only the top face is built.
  for (const double thickness : {0.0, -1.0, kNaN, -kNaN}) {
    SCOPED_TRACE(thickness);
    host.Log().Clear();
    ZTKSWON::SetLastErrorText(L"");
    const BOOL built = CreateBodyFromSurface(part.Get(), &relief, thickness, 1, 0.001);
    // The build is still requested, with no side or bottom calls.
    EXPECT_EQ(Methods(), (Lines{"HostPartDocument.31", "HostBody.50", "HostBody.53", "HostBody.12"}));
    // Whether a lone open sheet builds depends on kKernelBacked.
    EXPECT_EQ(built, standin::kKernelBacked ? 0 : 1);
    EXPECT_EQ(Text(), standin::kKernelBacked ? "Unable to create body from surface" : "");
  }
}

TEST_F(Surfaces, ARefusedSideFaceStopsTheSlabButNotTheBuild) {
  const ON_NurbsSurface relief = ReliefSurface();
  // With no onCall set, every call to 19 returns success without a face.
  host.InjectFault("HostBody", 19, Fault::NullOut(S_OK));  // every trimmed face refused
  EXPECT_EQ(CreateSlabFromSurface(body.Get(), &relief, 2.0, 1, 1.0), 0);
  EXPECT_EQ(Text(), "Unable to create trimmed surface");
  // The slab stops at the first side's face.
  EXPECT_EQ(Methods(), (Lines{"HostBody.46", "HostSurface.57", "HostBody.19"}));

  struct Case {
    const char* name;
    bool hostBuildsAnyway;  // a host that takes what it is given
  };
  // The method-19 fault stays armed through both cases, and the second case adds a fault on 12.
  for (const Case& c : {Case{"the host's own verdict", false}, Case{"a host that builds anyway", true}}) {
    SCOPED_TRACE(c.name);
    host.Log().Clear();
    // Makes the build report success whatever the body holds.
    if (c.hostBuildsAnyway) host.InjectFault("HostBody", 12, Fault::Fail(S_OK));
    ZTKSWON::SetLastErrorText(L"");
    const BOOL built = CreateBodyFromSurface(part.Get(), &relief, 2.0, 1, 1.0);
    EXPECT_EQ(Methods(), (Lines{"HostPartDocument.31", "HostBody.50", "HostBody.53", "HostBody.46", "HostSurface.57",
                                "HostBody.19", "HostBody.12"}));
    // Without kKernelBacked, the host builds even when its own result is not forced.
    const bool succeeds = c.hostBuildsAnyway || !standin::kKernelBacked;
    EXPECT_EQ(built, succeeds ? 1 : 0);
    // A build that succeeds leaves the slab's text.
    EXPECT_EQ(Text(), succeeds ? "Unable to create trimmed surface" : "Unable to create body from surface");
  }
}

TEST_F(Surfaces, BodyFailures) {
  const ON_NurbsSurface relief = ReliefSurface();
  const FaultCase cases[] = {
      {"no body", "HostPartDocument", 31, Fault::NullOut(S_OK), {"HostPartDocument.31"}, "Unable to create new body"},
      {"a body handed out with a failure",
       "HostPartDocument",
       31,
       Fault::After(S_FALSE),
       {"HostPartDocument.31"},
       "Unable to create new body"},
      {"the top face fails",
       "HostBody",
       50,
       Fault::Fail(E_FAIL),
       {"HostPartDocument.31", "HostBody.50"},
       "Unable to create nurbs surface"},
      {"the build fails",
       "HostBody",
       12,
       Fault::After(E_FAIL),
       {"HostPartDocument.31", "HostBody.50", "HostBody.53", "HostBody.12"},
       "Unable to create body from surface"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    Arm(host, c);
    // Thickness 0 keeps slab calls out of the expected lists, so each list ends at the refused
    // call.
    EXPECT_EQ(CreateBodyFromSurface(part.Get(), &relief, 0.0, 1, 1.0), 0);
    EXPECT_EQ(Methods(), c.calls);
    EXPECT_EQ(Text(), c.text);
    CheckOtherReferences();
  }
  // A null part is refused with the new-body text; no case here checks the log for it.
  EXPECT_EQ(CreateBodyFromSurface(nullptr, &relief, 2.0, 1, 1.0), 0);
  EXPECT_EQ(Text(), "Unable to create new body");
}

// --- the import -----------------------------------------------------------------------------

class Import : public BridgeTest {
 protected:
  // The application's and the document's own calls with their arguments; the
  // faces and sketch entities by role and position only.
  Lines Calls() const {
    Lines out;
    for (const auto& r : host.Log().Records()) {
      // Slots 0 to 6, the IUnknown and IDispatch methods, are dropped as in Methods().
      if (r.method <= 6) continue;
      bool entity = false;
      // Calls to these HostDocument methods are kept by number only, without their arguments.
      for (int m : {540, 542, 551, 553, 559, 578})
        entity = entity || (r.role == std::string("HostDocument") && r.method == m);
      // Other application and document calls keep their argument text. Calls on every other
      // interface are listed by role and number.
      out.push_back(!entity && (r.role == std::string("HostApplication") || r.role == std::string("HostDocument"))
                        ? r.Text()
                        : std::string(r.role) + "." + std::to_string(r.method));
    }
    return out;
  }
  const ON_NurbsSurface relief = ReliefSurface();
};

// Every import that gets a part and its active document starts with these three calls.
const Lines kPartStart = {"HostApplication.19(&)", "HostApplication.8(&)", "HostDocument.237(1)"};
// The calls that finish the part, made even when the body fails.
const Lines kPartEnd = {"HostDocument.560()", "HostDocument.349()"};

TEST_F(Import, DocumentCallsOfEachKind) {
  const Lines slab = {"HostPartDocument.31", "HostBody.50",    "HostBody.53",    "HostBody.46",    "HostSurface.57",
                      "HostBody.19",         "HostBody.46",    "HostSurface.57", "HostBody.19",    "HostBody.46",
                      "HostSurface.57",      "HostBody.19",    "HostBody.46",    "HostSurface.57", "HostBody.19",
                      "HostBody.46",         "HostSurface.57", "HostBody.19",    "HostBody.12"};
  struct Case {
    const char* name;
    int kind;
    int units;
    Lines calls;
    size_t bodies;
  };
  const Case cases[] = {
      {"solid", ImportAsSolid, 0, Concat({kPartStart, {"HostDocument.14(0)"}, slab, kPartEnd}), 1},
      {"kind 2", 2, 3, Concat({kPartStart, {"HostDocument.14(3)"}, kPartEnd}), 0},
      {"kind -1, units 7", -1, 7, Concat({kPartStart, kPartEnd}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.Log().Clear();
    // Every kind returns 1, including kinds that add nothing to the part.
    EXPECT_EQ(ImportSurface(host.Application(), &relief, c.units, c.kind, 2.0, 1, 0), 1);
    EXPECT_EQ(Calls(), c.calls);
    const standin::Document& doc = *host.Documents().back();
    EXPECT_EQ(doc.Bodies().size(), c.bodies);
    EXPECT_EQ(doc.LengthUnit(), c.units == 7 ? standin::kUnitAsCreated : c.units);
    // None of the kinds uses the sketch or display-when-added calls.
    EXPECT_TRUE(doc.SketchCalls().empty());
    EXPECT_TRUE(doc.DisplayWhenAddedCalls().empty());
  }
  // Three imports made three documents, one each.
  EXPECT_EQ(host.Documents().size(), 3u);
  // With the progress flag 0, no progress object was constructed.
  EXPECT_EQ(progress.constructed, 0);
}

// The 3D-sketch form: the iso-curves of the relief (five stations in each
// direction, cubic splines) in a sketch of the active document, entered before
// and left after; the progress flag reaches the sketch, thickness and base play
// no part.
TEST_F(Import, SketchOfIsoCurves) {
  for (const BOOL progressOn : {1, 0}) {
    SCOPED_TRACE(progressOn);
    host.Log().Clear();
    progress.lines.clear();
    // Thickness -5 and base 0 would fail a slab; here they are ignored.
    EXPECT_EQ(ImportSurface(host.Application(), &relief, 3, ImportAs3DSketch, -5.0, 0, progressOn), 1);
    Lines splines;
    // Five stations in each of two directions give 10 spline calls.
    bridgetest::Repeat(splines, "HostDocument.578", 10);
    // The unit is set, the sketch is entered and 235(0) is sent before the splines. After them
    // come 82() and a second 656(0), which leaves the sketch.
    EXPECT_EQ(Calls(), Concat({kPartStart,
                               {"HostDocument.14(3)", "HostDocument.656(0)", "HostDocument.235(0)"},
                               splines,
                               {"HostDocument.82()", "HostDocument.656(0)"},
                               kPartEnd}));
    const standin::Document& doc = *host.Documents().back();
    ASSERT_EQ(doc.Sketches().size(), 1u);
    EXPECT_FALSE(doc.InSketch());
    EXPECT_EQ(doc.Sketches()[0].splines.size(), 10u);
    EXPECT_TRUE(doc.TemporaryBodies().empty());
    if (progressOn) {
      ASSERT_GE(progress.lines.size(), 2u);
      // The second progress line repeats the first line's first character with the maximum, 10,
      // one per spline.
      EXPECT_EQ(progress.lines[1], progress.lines[0].substr(0, 1) + " max 10");
    } else {
      // Only two lines, for construction and destruction, are recorded.
      EXPECT_EQ(progress.lines.size(), 2u);  // made and destroyed, never shown
    }
  }
  // The end points of the first iso-curve, v = 0 from u = 0 to 10, in inches.
  const auto& first = host.Documents().back()->Sketches()[0].splines.front();
  ASSERT_FALSE(first.points.empty());
  // The model points (0, 0, 1) and (10, 0, 2) become inches times 0.0254.
  EXPECT_EQ(first.points.front(), (P3{0, 0, 1 * 0.0254}));
  EXPECT_EQ(first.points.back(), (P3{10 * 0.0254, 0, 2 * 0.0254}));
}

TEST_F(Import, Failures) {
  const FaultCase cases[] = {
      {"no part", "HostApplication", 19, Fault::NullOut(S_OK), {"HostApplication.19(&)"}, "Unable to create part"},
      {"no document",
       "HostApplication",
       8,
       Fault::NullOut(S_OK),
       {"HostApplication.19(&)", "HostApplication.8(&)"},
       "Unable to retrieve active model"},
      {"no body: the part is still finished", "HostPartDocument", 31, Fault::NullOut(S_OK),
       Concat({kPartStart, {"HostDocument.14(3)", "HostPartDocument.31"}, kPartEnd}), "Unable to create new body"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    Arm(host, c);
    EXPECT_EQ(ImportSurface(host.Application(), &relief, 3, ImportAsSolid, 2.0, 1, 0), 0);
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(Text(), c.text);
    // The Import fixture holds no objects of its own, so every open reference is reported.
    CheckReferences();
  }
  host.Log().Clear();
  // A null surface is refused before the host is called.
  EXPECT_EQ(ImportSurface(host.Application(), nullptr, 3, ImportAsSolid, 2.0, 1, 0), 0);
  EXPECT_EQ(Text(), "No surface to import");
  // A null application gets the part text; the log check below confirms no call was made.
  EXPECT_EQ(ImportSurface(nullptr, &relief, 3, ImportAsSolid, 2.0, 1, 0), 0);
  EXPECT_EQ(Text(), "Unable to create part");
  EXPECT_EQ(host.Log().Size(), 0u);
}

// The new part is judged by what comes out, not by the result code: a part the
// host hands out with a failure still receives the surface, as a body or as a
// sketch, and the import succeeds.
TEST_F(Import, APartHandedOutWithAFailureCodeStillReceivesTheSurface) {
  struct Case {
    const char* name;
    int kind;
    HRESULT result;
  };
  const Case cases[] = {{"solid, E_FAIL", ImportAsSolid, E_FAIL},
                        {"solid, S_FALSE", ImportAsSolid, S_FALSE},
                        {"sketch, E_FAIL", ImportAs3DSketch, E_FAIL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.ClearFaults();
    host.Log().Clear();
    // The part is created, but method 19 reports c.result. The import judges the part by its out
    // value.
    host.InjectFault("HostApplication", 19, Fault::After(c.result));
    ZTKSWON::SetLastErrorText(L"");
    // The import succeeds and leaves no error text.
    EXPECT_EQ(ImportSurface(host.Application(), &relief, 3, c.kind, 2.0, 1, 0), 1);
    EXPECT_EQ(Text(), "");
    const standin::Document& doc = *host.Documents().back();
    EXPECT_EQ(doc.LengthUnit(), 3);
    if (c.kind == ImportAsSolid) {
      ASSERT_EQ(doc.Bodies().size(), 1u);
      const standin::BodySurfaces& made = doc.Bodies()[0]->Surfaces();
      ASSERT_EQ(made.Surfaces().size(), 6u);
      // The top face carries the relief's CVs scaled to inches.
      EXPECT_EQ(made.Surfaces()[0]->Arrays().points, ScaledCVs(relief, 0.0254));
    } else {
      ASSERT_EQ(doc.Sketches().size(), 1u);
      EXPECT_EQ(doc.Sketches()[0].splines.size(), 10u);
    }
    // The part is still finished last.
    EXPECT_EQ(Calls().back(), "HostDocument.349()");
  }
}

// Units index 3: every length the host receives is inches times 0.0254, the
// thickness applied before the scale; knots, normals and ranges as in metres.
TEST_F(Import, InchesScaleEveryLengthAndNothingElse) {
  for (const bool flat : {true, false}) {
    SCOPED_TRACE(flat ? "flat base" : "offset base");
    // Units 2 serve as the unscaled reference, and units 3 as inches. Each import makes its own
    // document.
    ASSERT_EQ(ImportSurface(host.Application(), &relief, 2, ImportAsSolid, 2.0, flat, 0), 1);
    ASSERT_EQ(ImportSurface(host.Application(), &relief, 3, ImportAsSolid, 2.0, flat, 0), 1);
    // The last two documents are the units-2 and units-3 imports, in that order.
    const size_t n = host.Documents().size();
    ASSERT_EQ(host.Documents()[n - 2]->Bodies().size(), 1u);
    ASSERT_EQ(host.Documents()[n - 1]->Bodies().size(), 1u);
    EXPECT_EQ(host.Documents()[n - 1]->LengthUnit(), 3);
    const standin::BodySurfaces& m = host.Documents()[n - 2]->Bodies()[0]->Surfaces();
    const standin::BodySurfaces& in = host.Documents()[n - 1]->Bodies()[0]->Surfaces();
    ASSERT_EQ(m.Surfaces().size(), in.Surfaces().size());
    // Multiplies every value by 0.0254; the vector is taken by value, so the reference stays
    // untouched.
    auto scaled = [](std::vector<double> v) {
      for (double& x : v) x *= 0.0254;
      return v;
    };
    for (size_t s = 0; s < m.Surfaces().size(); ++s) {
      SCOPED_TRACE(s);
      const standin::SurfaceArrays &a = m.Surfaces()[s]->Arrays(), &b = in.Surfaces()[s]->Arrays();
      EXPECT_EQ(b.header, a.header);
      EXPECT_EQ(b.uKnots, a.uKnots);
      EXPECT_EQ(b.vKnots, a.vKnots);
      EXPECT_EQ(b.points, scaled(a.points));
      EXPECT_EQ(b.normal, a.normal);
      EXPECT_EQ((std::vector<double>(b.origin.begin(), b.origin.end())),
                scaled(std::vector<double>(a.origin.begin(), a.origin.end())));
      // Planes carry exactly one trimming loop, and B-spline surfaces none.
      ASSERT_EQ(b.kind == standin::SurfaceKind::Plane ? 1u : 0u, in.Surfaces()[s]->Loops().size());
      if (b.kind == standin::SurfaceKind::Plane) {
        const standin::TrimLoop &la = m.Surfaces()[s]->Loops()[0], &lb = in.Surfaces()[s]->Loops()[0];
        EXPECT_EQ(lb.knots, la.knots);
        EXPECT_EQ(lb.points, scaled(la.points));
      }
    }
    // Face ranges are parameters, so they are the same in both units.
    for (size_t f = 0; f < m.Faces().size(); ++f) EXPECT_EQ(in.Faces()[f].range, m.Faces()[f].range);
    if (flat) {
      // The thickness is subtracted in model units first: (1 - 2) x 0.0254 = -0.0254.
      EXPECT_EQ(in.Surfaces()[5]->Arrays().origin, (P3{0, 0, (1.0 - 2.0) * 0.0254}));
    }
  }
}

}  // namespace
