// The subset's line and polyline curves against openNURBS itself: domains,
// validity and closedness (three points back at the start, repeated points, ends
// within and beyond the coincidence tolerance), evaluation beyond the ends and on
// either side of a vertex, NURBS forms; and vectors turned about an axis.
#include <gtest/gtest.h>

#include "NurbsData.h"
#include "Reference.h"
#include "opennurbs.h"

namespace {

using reference::Case;
using reference::Figures;
using reference::Join;

// For each parameter Ev1Der gives a point and first derivative, six numbers; `side` picks the
// evaluation from below (negative) or above (positive) at a vertex, which the kink cases compare.
Figures CurveFigures(const ON_Curve& curve, int side, const std::vector<double>& params) {
  const ON_Interval d = curve.Domain();
  Figures f = {d[0], d[1], curve.IsValid() ? 1.0 : 0.0, curve.IsClosed() ? 1.0 : 0.0, curve.IsPeriodic() ? 1.0 : 0.0};
  for (double t : params) {
    ON_3dPoint p;
    ON_3dVector d1;
    curve.Ev1Der(t, p, d1, side);
    f.insert(f.end(), {p.x, p.y, p.z, d1.x, d1.y, d1.z});
  }
  ON_NurbsCurve nc;
  // A 1 or 0 for whether the NURBS form was made, then its figures only when it was, as in the arc
  // tests.
  if (curve.GetNurbForm(nc)) {
    f.push_back(1);
    const Figures n = reference::NurbsFigures(nc);
    f.insert(f.end(), n.begin(), n.end());
  } else {
    f.push_back(0);
  }
  return f;
}

// line_curve arguments: start at 0–2, end at 3–5, side at 6, parameters from 7; "line" runs from
// (0,0,0) to (3,4,0) and is evaluated at -1, 0, 1, 2.5, 5 and 10.
Figures Subset(const Case& c) {
  const auto& a = c.args;
  if (c.kind == "line_curve") {
    const ON_LineCurve line(ON_3dPoint(a[0], a[1], a[2]), ON_3dPoint(a[3], a[4], a[5]));
    return CurveFigures(line, static_cast<int>(a[6]), std::vector<double>(a.begin() + 7, a.end()));
  }
  if (c.kind == "polyline_curve") {
    // Polyline arguments: side at 0, parameter count m at 1, the m parameters, then points in
    // threes; a trailing group shorter than three numbers is dropped by the i + 2 < size test.
    const size_t m = static_cast<size_t>(a[1]);
    ON_3dPointArray points;
    for (size_t i = 2 + m; i + 2 < a.size(); i += 3) points.Append(a[i], a[i + 1], a[i + 2]);
    const ON_PolylineCurve polyline(points);
    return CurveFigures(polyline, static_cast<int>(a[0]), std::vector<double>(a.begin() + 2, a.begin() + 2 + m));
  }
  // Any other kind, here vector_rotate: angle at 0, axis at 1–3, vector at 4–6, and the turned
  // vector is the whole result.
  ON_3dVector v(a[4], a[5], a[6]);
  v.Rotate(a[0], ON_3dVector(a[1], a[2], a[3]));
  return {v.x, v.y, v.z};
}

// A polyline case: side, parameters, then the points.
Case Polyline(const std::string& name, int side, const std::vector<double>& params,
              const std::vector<double>& points) {
  // For polyline_kink_below this gives -1, 3, 0, 1, 2 followed by the nine point numbers, so the
  // points start at index 5.
  return {name, "polyline_curve", Join(Join({static_cast<double>(side), static_cast<double>(params.size())}, params),
                                       points)};
}

TEST(OpennurbsReference, LineAndPolylineCurves) {
  // Four points whose last is back at the first: (0,0,0), (1,0,0), (1,1,0), then (0,0,0) again.
  const std::vector<double> square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0};
  const std::vector<Case> cases = {
      {"line", "line_curve", {0, 0, 0, 3, 4, 0, 0, -1, 0, 1, 2.5, 5, 10}},
      {"line_tilted", "line_curve", {1, -2, 3, -4, 5, 0.5, 0, 0, 0.3, 9.8}},
      {"line_of_length_zero", "line_curve", {1, 1, 1, 1, 1, 1, 0, 0, 0.5, 1}},
      Polyline("polyline_kink_default", 0, {-1, 0, 1, 1.5, 2, 5}, {0, 0, 0, 3, 0, 0, 3, 4, 0}),
      Polyline("polyline_kink_below", -1, {0, 1, 2}, {0, 0, 0, 3, 0, 0, 3, 4, 0}),
      Polyline("polyline_kink_above", 1, {0, 1, 2}, {0, 0, 0, 3, 0, 0, 3, 4, 0}),
      Polyline("closed_square", 0, {0, 1.5, 3}, square),
      Polyline("three_points_back_at_the_start", 0, {0.5}, {0, 0, 0, 1, 0, 0, 0, 0, 0}),
      Polyline("two_points", 0, {0.5}, {0, 0, 0, 1, 2, 3}),
      Polyline("repeated_point", 0, {0.5, 1.5}, {0, 0, 0, 0, 0, 0, 1, 0, 0}),
      Polyline("collinear_loop", 0, {1.5}, {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0}),
      Polyline("out_and_back_twice", 0, {1.5}, {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}),
      Polyline("gap_1e-13", 0, {}, {0, 0, 0, 1, 0, 0, 1, 1, 0, 1e-13, 0, 0}),
      Polyline("gap_3e-10", 0, {}, {0, 0, 0, 1, 0, 0, 1, 1, 0, 3e-10, 0, 0}),
      Polyline("all_at_one_point", 0, {}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}),
  };
  // The gap cases pass no parameters, so only the domain, the three flags and the NURBS form are
  // compared.
  reference::Compare(cases, Subset);
}

TEST(OpennurbsReference, VectorsTurnedAboutAnAxis) {
  // Each case is angle, axis, vector; along_the_axis turns (0, 0, 5) about (0, 0, 2), a vector
  // lying on its own axis.
  const std::vector<Case> cases = {
      {"quarter_about_z", "vector_rotate", {0.5 * ON_PI, 0, 0, 1, 1, 0, 0}},
      {"start_minus_centre_quarter_about_z", "vector_rotate", {1.5707963267948966, 0, 0, 1, 0.3, -0.2, 0.1}},
      {"tilted_axis", "vector_rotate", {2.5, 1, 2, 3, 3, -2, 7}},
      {"minus_half_turn", "vector_rotate", {-ON_PI, 1, 0, 0, 0, 1, 2}},
      {"along_the_axis", "vector_rotate", {1.0, 0, 0, 2, 0, 0, 5}},
  };
  reference::Compare(cases, Subset);
}

}  // namespace
