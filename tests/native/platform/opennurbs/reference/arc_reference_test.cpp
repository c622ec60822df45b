// The subset's circles, arcs and arc curves against openNURBS itself: the NURBS
// forms of arcs from a sliver to a full turn and beyond, at the span-count limits,
// in tilted planes and with negative angles; the points and the closedness of arc
// curves; and when a circle lies in a plane.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NurbsData.h"
#include "Reference.h"
#include "opennurbs.h"

namespace {

using reference::Case;
using reference::Figures;
using reference::Join;

// NaN as an arc angle, used by the nan_angle case to see how an arc with an undefined sweep is
// reported.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The world x-y frame at `origin` turned by `angle` about `axis`: 12 numbers,
// the same to both sides.
std::vector<double> Frame(const ON_3dPoint& origin, const ON_3dVector& axis = ON_zaxis, double angle = 0.0) {
  // The rotation is about the world origin, so x, y and z below are pure directions and the
  // frame's origin is copied in unturned; with angle 0 the rotation is the identity, so
  // Frame(ON_origin) gives 0,0,0, 1,0,0, 0,1,0, 0,0,1.
  ON_Xform r;
  r.Rotation(angle, axis, ON_origin);
  const ON_3dVector x = r * ON_xaxis, y = r * ON_yaxis, z = r * ON_zaxis;
  return {origin.x, origin.y, origin.z, x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z};
}

// Reads the 12 numbers that Frame lays out, starting at index i: origin, then the x, y and z axes,
// each copied exactly as given.
ON_Plane ReadPlane(const std::vector<double>& a, size_t i) {
  ON_Plane p;
  p.origin = ON_3dPoint(a[i], a[i + 1], a[i + 2]);
  p.xaxis = ON_3dVector(a[i + 3], a[i + 4], a[i + 5]);
  p.yaxis = ON_3dVector(a[i + 6], a[i + 7], a[i + 8]);
  p.zaxis = ON_3dVector(a[i + 9], a[i + 10], a[i + 11]);
  // Recomputes the plane equation from the origin and z axis just assigned, so the equation agrees
  // with them.
  p.UpdateEquation();
  return p;
}

// Arguments 0–11 are the plane, 12–14 the centre and 15 the radius; anything after index 15 is
// left for the caller.
ON_Circle ReadCircle(const std::vector<double>& a) {
  return ON_Circle(ReadPlane(a, 0), ON_3dPoint(a[12], a[13], a[14]), a[15]);
}

void Add(Figures& f, const ON_3dPoint& p) { f.insert(f.end(), {p.x, p.y, p.z}); }
void Add(Figures& f, const ON_3dVector& v) { f.insert(f.end(), {v.x, v.y, v.z}); }

// Writes a flag for whether GetNurbForm succeeded, then the curve's figures only on success, so a
// failed conversion adds exactly one number and never reads a curve that was not filled in.
void AddForm(Figures& f, int rc, const ON_NurbsCurve& nc) {
  if (!rc) {
    f.push_back(0);
    return;
  }
  f.push_back(1);
  const Figures n = reference::NurbsFigures(nc);
  f.insert(f.end(), n.begin(), n.end());
}

// Arguments 0–15 as for a circle, then the sweep angle in radians at index 16; Create's return
// value is not recorded, and whether the arc came out usable shows up through IsValid instead, so
// the cases that cannot be arcs still yield figures.
Figures ArcFigures(const Case& c) {
  const auto& a = c.args;
  ON_Arc arc;
  arc.Create(ReadPlane(a, 0), ON_3dPoint(a[12], a[13], a[14]), a[15], a[16]);
  Figures f = {arc.IsValid() ? 1.0 : 0.0, arc.IsCircle() ? 1.0 : 0.0, arc.Domain()[0], arc.Domain()[1]};
  // The plane is read back after Create rather than taken from the arguments, so the off-centre
  // cases report the plane as the arc holds it.
  const ON_Plane& p = arc.Plane();
  Add(f, p.origin);
  Add(f, p.xaxis);
  Add(f, p.yaxis);
  Add(f, p.zaxis);
  f.push_back(arc.Radius());
  Add(f, arc.StartPoint());
  Add(f, arc.MidPoint());
  Add(f, arc.EndPoint());
  f.push_back(arc.Length());
  ON_NurbsCurve nc;
  AddForm(f, arc.GetNurbForm(nc), nc);
  return f;
}

// Each argument after index 15 is a circle parameter giving one point; unit_circle passes 0, 1, 3
// and -2, so four points, twelve numbers, follow the NURBS form.
Figures CircleFigures(const Case& c) {
  const ON_Circle circle = ReadCircle(c.args);
  Figures f = {circle.IsValid() ? 1.0 : 0.0};
  ON_NurbsCurve nc;
  AddForm(f, circle.GetNurbForm(nc), nc);
  for (size_t i = 16; i < c.args.size(); ++i) Add(f, circle.PointAt(c.args[i]));
  return f;
}

// Arguments: a circle at 0–15, a second 12-number plane at 16–27 and the tolerance at 28; the only
// figure is IsInPlane as 1 or 0.
Figures InPlaneFigures(const Case& c) {
  return {ReadCircle(c.args).IsInPlane(ReadPlane(c.args, 16), c.args[28]) ? 1.0 : 0.0};
}

// Arguments: circle at 0–15, sweep angle at 16, then evaluation parameters, each adding a point
// with its first and second derivatives, nine numbers; arc_curve_of_a_half has radius 2, sweep π
// and parameters 0, 0.5, 3, 2π and 7, some of them past π.
Figures ArcCurveFigures(const Case& c) {
  const auto& a = c.args;
  const ON_ArcCurve curve(ON_Arc(ReadCircle(a), a[16]));
  const ON_Interval d = curve.Domain();
  Figures f = {d[0], d[1], curve.IsValid() ? 1.0 : 0.0, curve.IsClosed() ? 1.0 : 0.0, curve.IsPeriodic() ? 1.0 : 0.0};
  for (size_t i = 17; i < a.size(); ++i) {
    ON_3dPoint p;
    ON_3dVector d1, d2;
    curve.Ev2Der(a[i], p, d1, d2);
    Add(f, p);
    Add(f, d1);
    Add(f, d2);
  }
  ON_NurbsCurve nc;
  AddForm(f, curve.GetNurbForm(nc), nc);
  return f;
}

// Any kind other than the first three, in these tables only "arc_curve", goes to ArcCurveFigures.
Figures Subset(const Case& c) {
  if (c.kind == "arc") return ArcFigures(c);
  if (c.kind == "circle") return CircleFigures(c);
  if (c.kind == "circle_in_plane") return InPlaneFigures(c);
  return ArcCurveFigures(c);
}

// An arc of `degrees` on the unit circle of the world x-y plane.
Case Unit(const std::string& name, double degrees) {
  // Centre at the origin, radius 1, and the angle turned into radians: 90 gives π/2, about 1.5708.
  return {name, "arc", Join(Frame(ON_origin), {0, 0, 0, 1, degrees * ON_PI / 180.0})};
}

TEST(OpennurbsReference, ArcsAndTheirNurbsForms) {
  const double halfPi = 0.5 * ON_PI;
  // Origin (5, -2, 1), axes turned 0.7 radians about (1, 2, 3); shared by the two tilted arcs.
  const std::vector<double> tilted = Frame({5, -2, 1}, {1, 2, 3}, 0.7);
  // The span-limit angles are π/2·(1 + 2.5e-8) and π/2·(1 + 3.5e-8), about 3.9e-8 and 5.5e-8 past
  // a quarter turn, and π·(1 + 2.5e-8) and π·(1 + 3.5e-8), about 7.9e-8 and 1.1e-7 past a half
  // turn, one of each pair on either side of the limit.
  const std::vector<Case> cases = {
      Unit("sliver_1e-3_degrees", 1e-3),
      Unit("one_degree", 1),
      Unit("quarter", 90),
      Unit("just_over_a_quarter", 90.001),
      Unit("120_degrees", 120),
      Unit("half", 180),
      Unit("just_over_a_half", 180.001),
      Unit("200_degrees", 200),
      Unit("359_degrees", 359),
      Unit("full_turn", 360),
      Unit("beyond_a_full_turn", 400),
      Unit("minus_90_degrees", -90),
      Unit("minus_200_degrees", -200),
      Unit("minus_full_turn", -360),
      Unit("minus_500_degrees", -500),
      // The span-count limits lie 2 ON_SQRT_EPSILON beyond a quarter and a half turn.
      {"quarter_plus_4e-8", "arc", Join(Frame(ON_origin), {0, 0, 0, 1, halfPi * (1 + 2.5e-8)})},
      {"quarter_plus_5e-8", "arc", Join(Frame(ON_origin), {0, 0, 0, 1, halfPi * (1 + 3.5e-8)})},
      {"half_plus_4e-8", "arc", Join(Frame(ON_origin), {0, 0, 0, 1, ON_PI * (1 + 2.5e-8)})},
      {"half_plus_5e-8", "arc", Join(Frame(ON_origin), {0, 0, 0, 1, ON_PI * (1 + 3.5e-8)})},
      // A full turn short by less than ON_ZERO_TOLERANCE, and by more. openNURBS
      // 8 has 2^-32 where the subset has 1e-12: both cases lie clear of either.
      {"full_turn_less_1e-13", "arc", Join(Frame(ON_origin), {0, 0, 0, 1, 2 * ON_PI - 1e-13})},
      {"full_turn_less_3e-10", "arc", Join(Frame(ON_origin), {0, 0, 0, 1, 2 * ON_PI - 3e-10})},
      // The plane given is moved to the centre.
      {"tilted_off_centre", "arc", Join(tilted, {-1, 4, 2.5, 3.5, 2.2})},
      {"tilted_negative", "arc", Join(tilted, {-1, 4, 2.5, 3.5, -4.0})},
      {"tilted_full_turn", "arc", Join(Frame({0, 0, 0}, {0, 1, 0}, 1.2), {1, 2, 3, 0.25, 2 * ON_PI})},
      {"full_circle_about_a_centre", "arc", Join(Frame(ON_origin), {10, 20, 30, 7.5, 6.283185307179586})},
      // Arcs that cannot be: no radius, no angle, NaN.
      {"zero_radius", "arc", Join(Frame(ON_origin), {0, 0, 0, 0, 1})},
      {"negative_radius", "arc", Join(Frame(ON_origin), {0, 0, 0, -2, 1})},
      {"zero_angle", "arc", Join(Frame(ON_origin), {0, 0, 0, 1, 0})},
      {"angle_1e-13", "arc", Join(Frame(ON_origin), {0, 0, 0, 1, 1e-13})},
      {"angle_3e-10", "arc", Join(Frame(ON_origin), {0, 0, 0, 1, 3e-10})},
      {"nan_angle", "arc", Join(Frame(ON_origin), {0, 0, 0, 1, kNaN})},
  };
  // Compare gets the cases together with Subset, which turns each case's arguments into its
  // figures.
  reference::Compare(cases, Subset);
}

TEST(OpennurbsReference, CirclesAndArcCurves) {
  // arc_curve_full_turn evaluates at 0, 4 and 6π, the last three full turns out.
  const std::vector<Case> cases = {
      {"unit_circle", "circle", Join(Frame(ON_origin), {0, 0, 0, 1, 0, 1, 3, -2})},
      {"tilted_circle", "circle", Join(Frame({0, 0, 0}, {1, -1, 0.5}, 2.0), {1, 2, 3, 2, 0.3, 4})},
      {"no_radius", "circle", Join(Frame(ON_origin), {0, 0, 0, 0})},
      {"arc_curve_of_a_half", "arc_curve", Join(Frame(ON_origin), {0, 0, 0, 2, ON_PI, 0, 0.5, 3, 2 * ON_PI, 7})},
      {"arc_curve_tilted", "arc_curve", Join(Frame({0, 0, 0}, {0, 1, 1}, 0.4), {3, -1, 2, 0.5, 1.3, 0, 0.2, 0.65})},
      {"arc_curve_full_turn", "arc_curve", Join(Frame(ON_origin), {1, 1, 0, 3, 2 * ON_PI, 0, 4, 3 * 2 * ON_PI})},
      {"arc_curve_negative", "arc_curve", Join(Frame(ON_origin), {0, 0, 0, 1, -2, 0, 1, 2})},
      {"arc_curve_no_radius", "arc_curve", Join(Frame(ON_origin), {0, 0, 0, 0, 1})},
  };
  reference::Compare(cases, Subset);
}

TEST(OpennurbsReference, CirclesInPlanes) {
  const std::vector<double> world = Frame(ON_origin);
  // A unit circle tilted by a tiny angle leans sin(angle) out of its plane.
  const auto tilted = [&](double angle, double height, double tolerance) {
    // The circle's frame is turned by `angle` about the x axis and its centre raised to (0, 0,
    // height), radius 1; the plane tested against is the world x-y plane with the given tolerance,
    // giving the 29 arguments InPlaneFigures reads.
    return Join(Join(Frame({0, 0, 0}, {1, 0, 0}, angle), {0, 0, height, 1}), Join(world, {tolerance}));
  };
  // For the tilted-and-raised cases the lowest point of the circle sits at height − sin(angle):
  // −0.45e-12 − 0.5e-12 = −0.95e-12 lies within 1e-12, while −0.55e-12 gives −1.05e-12, beyond it.
  const std::vector<Case> cases = {
      {"in_the_plane", "circle_in_plane", tilted(0, 0, 1e-12)},
      {"raised_1e-6", "circle_in_plane", tilted(0, 1e-6, 1e-12)},
      {"raised_within", "circle_in_plane", tilted(0, 0.9e-12, 1e-12)},
      {"raised_beyond", "circle_in_plane", tilted(0, 1.1e-12, 1e-12)},
      {"tilted_within", "circle_in_plane", tilted(0.9e-12, 0, 1e-12)},
      {"tilted_beyond", "circle_in_plane", tilted(1.1e-12, 0, 1e-12)},
      {"tilted_and_raised", "circle_in_plane", tilted(0.5e-12, -0.45e-12, 1e-12)},
      {"tilted_and_raised_beyond", "circle_in_plane", tilted(0.5e-12, -0.55e-12, 1e-12)},
      {"upside_down", "circle_in_plane", tilted(ON_PI, 0, 1e-12)},
      {"vertical", "circle_in_plane", tilted(0.5 * ON_PI, 0, 1e-12)},
      {"big_circle_far_plane", "circle_in_plane",
       Join(Join(Frame({0, 0, 0}, {1, 2, 3}, 1.0), {3, 4, 5, 100}), Join(Frame({1, 1, 1}, {1, 2, 3}, 1.0), {1e-6}))},
      {"no_radius", "circle_in_plane", Join(Join(world, {0, 0, 0, 0}), Join(world, {1e-12}))},
  };
  reference::Compare(cases, Subset);
}

}  // namespace
