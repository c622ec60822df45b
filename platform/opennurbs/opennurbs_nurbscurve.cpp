/*
 * Implements ON_NurbsCurve over two arrays the curve owns, the knots and the CVs, which Create
 * allocates through on_detail::ReserveDoubles and Destroy frees through ReleaseDoubles. Every
 * reader and writer first calls Consistent, which checks the counts, stride and capacities against
 * each other, so a curve whose members disagree answers with 0, null, false or an unset point.
 * Copies rebuild the arrays with Create and then copy the knots and CVs. MakeRational repacks the
 * CVs with a weight slot, and Transform calls it first for a projective transformation. Evaluate
 * finds the span and hands its knots and CVs to on_detail::EvaluateNurbsSpan.
 */
#include "opennurbs_nurbscurve.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "opennurbs_cv.h"

namespace {

// Sizes are computed in long long and compared with this bound before any is cast to int, so no
// count can wrap around.
constexpr long long kMaxDoubles = std::numeric_limits<int>::max();

using on_detail::ReleaseDoubles;
using on_detail::ReserveDoubles;

}  // namespace

ON_NurbsCurve::ON_NurbsCurve(int dimension, bool bIsRational, int order, int cv_count) {
  Create(dimension, bIsRational, order, cv_count);
}

// The members hold their defaults, null arrays and zero counts, when operator= runs, so its
// Destroy has nothing to release.
ON_NurbsCurve::ON_NurbsCurve(const ON_NurbsCurve& src) : ON_Curve(src) { *this = src; }

ON_NurbsCurve& ON_NurbsCurve::operator=(const ON_NurbsCurve& src) {
  if (this == &src) return *this;
  ON_Curve::operator=(src);
  Destroy();
  if (!src.Consistent()) return *this;  // nothing readable to copy: an empty curve
  // Create gives this curve the stride CVSize, packing the CVs whatever stride the source uses; if
  // Create fails, the curve stays empty.
  if (!Create(src.m_dim, src.m_is_rat != 0, src.m_order, src.m_cv_count)) return *this;
  std::memcpy(m_knot, src.m_knot, sizeof(double) * static_cast<size_t>(KnotCount()));
  const int size = CVSize();
  // The CVs are copied one at a time because the source stride may exceed CVSize; only the CVSize
  // doubles of each CV are read, so any padding is left behind.
  for (int i = 0; i < m_cv_count; ++i)
    std::memcpy(m_cv + static_cast<size_t>(i) * m_cv_stride, src.m_cv + static_cast<size_t>(i) * src.m_cv_stride,
                sizeof(double) * static_cast<size_t>(size));
  return *this;
}

ON_NurbsCurve::~ON_NurbsCurve() { Destroy(); }

void ON_NurbsCurve::Destroy() {
  ReleaseDoubles(m_knot, m_knot_capacity);
  ReleaseDoubles(m_cv, m_cv_capacity);
  m_dim = m_is_rat = m_order = m_cv_count = m_cv_stride = 0;
}

bool ON_NurbsCurve::ReserveKnotCapacity(int capacity) { return ReserveDoubles(m_knot, m_knot_capacity, capacity); }
bool ON_NurbsCurve::ReserveCVCapacity(int capacity) { return ReserveDoubles(m_cv, m_cv_capacity, capacity); }

bool ON_NurbsCurve::Create(int dimension, bool bIsRational, int order, int cv_count) {
  Destroy();
  // A curve of order k needs at least k CVs: order 4 with 3 CVs is refused.
  if (dimension < 1 || order < 2 || cv_count < order) return false;
  const long long stride = dimension + (bIsRational ? 1LL : 0LL);
  // Two knots fewer than the classic vector: order 4 with 7 CVs gives 9 knots.
  const long long knots = static_cast<long long>(order) + cv_count - 2;
  // Both sizes must fit an int; a rational 3D curve has stride 4, so more than about 536 million
  // CVs are refused.
  if (stride * cv_count > kMaxDoubles || knots > kMaxDoubles) return false;
  // Memory running out leaves the curve empty, also when it is being
  // constructed: its destructor would not free the knots then.
  try {
    ReserveKnotCapacity(static_cast<int>(knots));
    ReserveCVCapacity(static_cast<int>(stride * cv_count));
  } catch (...) {
    Destroy();
    throw;
  }
  // The counts are set only after both allocations succeed, so a throw above leaves zero counts,
  // which fail Consistent.
  m_dim = dimension;
  m_is_rat = bIsRational ? 1 : 0;
  m_order = order;
  m_cv_count = cv_count;
  m_cv_stride = static_cast<int>(stride);
  // Each CV's weight sits after its m_dim coordinates; the coordinates keep the zeros the reserve
  // left.
  if (m_is_rat)
    for (int i = 0; i < cv_count; ++i) m_cv[static_cast<size_t>(i) * m_cv_stride + m_dim] = 1.0;
  return true;
}

bool ON_NurbsCurve::CreateClampedUniformNurbs(int dimension, int order, int point_count, const ON_3dPoint* point,
                                              double knot_delta) {
  // The test !(knot_delta > 0.0) also refuses NaN, since every comparison with NaN is false;
  // Destroy runs on every failure, so a curve that held data before ends empty.
  if (dimension < 1 || dimension > 3 || !point || point_count < order || !(knot_delta > 0.0) ||
      !ON_IsValid(knot_delta) || !Create(dimension, false, order, point_count)) {
    Destroy();
    return false;
  }
  for (int i = 0; i < point_count; ++i) SetCV(i, point[i]);
  MakeClampedUniformKnotVector(knot_delta);
  return true;
}

bool ON_NurbsCurve::CreatePeriodicUniformNurbs(int dimension, int order, int point_count, const ON_3dPoint* point,
                                               double knot_delta) {
  // The CV count point_count + order - 1 is checked in long long before Create receives it as an
  // int; order 4 on 4 points gives 7 CVs.
  if (dimension < 1 || dimension > 3 || !point || point_count < 2 || order < 2 ||
      static_cast<long long>(point_count) + order - 1 > kMaxDoubles || !(knot_delta > 0.0) ||
      !ON_IsValid(knot_delta) || !Create(dimension, false, order, point_count + order - 1)) {
    Destroy();
    return false;
  }
  // The index i % point_count wraps round: with 4 points and 7 CVs the CVs are P0 P1 P2 P3 P0 P1
  // P2, so the last order - 1 CVs repeat the first.
  for (int i = 0; i < m_cv_count; ++i) SetCV(i, point[i % point_count]);
  MakePeriodicUniformKnotVector(knot_delta);
  return true;
}

bool ON_NurbsCurve::Consistent() const {
  // m_dim stays below the int limit so that CVSize, which adds the weight slot, cannot overflow.
  if (m_dim < 1 || m_dim >= kMaxDoubles || m_order < 2 || m_cv_count < m_order || !m_knot || !m_cv) return false;
  if (m_cv_stride < CVSize()) return false;
  const long long knots = static_cast<long long>(m_order) + m_cv_count - 2;
  // The last CV starts at (count - 1) * stride and needs CVSize doubles: 5 CVs of stride 4 and
  // size 3 need 19 doubles, not 20.
  const long long cvs = static_cast<long long>(m_cv_count - 1) * m_cv_stride + CVSize();
  if (knots > kMaxDoubles || cvs > kMaxDoubles) return false;
  // Storage the curve owns must hold what the counts say; storage lent to it
  // (capacity 0) is trusted, as openNURBS does.
  if (m_knot_capacity > 0 && m_knot_capacity < knots) return false;
  if (m_cv_capacity > 0 && m_cv_capacity < cvs) return false;
  if (m_knot_capacity < 0 || m_cv_capacity < 0) return false;
  return true;
}

double ON_NurbsCurve::Knot(int knot_index) const {
  if (!Consistent() || knot_index < 0 || knot_index >= KnotCount()) return 0.0;
  return m_knot[knot_index];
}

bool ON_NurbsCurve::SetKnot(int knot_index, double knot_value) {
  if (!Consistent() || knot_index < 0 || knot_index >= KnotCount()) return false;
  m_knot[knot_index] = knot_value;
  return true;
}

bool ON_NurbsCurve::MakeClampedUniformKnotVector(double delta) {
  return Consistent() && ON_MakeClampedUniformKnotVector(m_order, m_cv_count, m_knot, delta);
}

bool ON_NurbsCurve::MakePeriodicUniformKnotVector(double delta) {
  return Consistent() && ON_MakePeriodicUniformKnotVector(m_order, m_cv_count, m_knot, delta);
}

bool ON_NurbsCurve::IsClamped(int end) const {
  return Consistent() && ON_IsKnotVectorClamped(m_order, m_cv_count, m_knot, end);
}

double* ON_NurbsCurve::CV(int cv_index) const {
  if (!Consistent() || cv_index < 0 || cv_index >= m_cv_count) return nullptr;
  return m_cv + static_cast<size_t>(cv_index) * m_cv_stride;
}

double ON_NurbsCurve::Weight(int cv_index) const {
  const double* cv = CV(cv_index);
  if (!cv) return 0.0;
  return m_is_rat ? cv[m_dim] : 1.0;
}

bool ON_NurbsCurve::SetCV(int cv_index, const ON_3dPoint& point) {
  double* cv = CV(cv_index);
  if (!cv) return false;
  on_detail::SetCV(m_dim, m_is_rat != 0, cv, point);
  return true;
}

bool ON_NurbsCurve::SetCV(int cv_index, const ON_4dPoint& point) {
  double* cv = CV(cv_index);
  return cv && on_detail::SetCV(m_dim, m_is_rat != 0, cv, point);
}

bool ON_NurbsCurve::GetCV(int cv_index, ON_3dPoint& point) const {
  const double* cv = CV(cv_index);
  if (cv) return on_detail::GetCV(m_dim, m_is_rat != 0, cv, point);
  point = ON_3dPoint::UnsetPoint;
  return false;
}

bool ON_NurbsCurve::GetCV(int cv_index, ON_4dPoint& point) const {
  const double* cv = CV(cv_index);
  if (!cv) {
    point = ON_4dPoint(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);
    return false;
  }
  on_detail::GetCV(m_dim, m_is_rat != 0, cv, point);
  return true;
}

bool ON_NurbsCurve::MakeRational() {
  if (!Consistent()) return false;
  if (m_is_rat) return true;
  const int dim = m_dim, stride = dim + 1;
  double* cv = nullptr;
  int capacity = 0;
  // A new packed array is filled before the old one is released, so a refused size or a failed
  // reserve leaves the curve unchanged.
  if (static_cast<long long>(stride) * m_cv_count > kMaxDoubles || !ReserveDoubles(cv, capacity, stride * m_cv_count))
    return false;
  // Only the m_dim coordinates of each CV are copied, and the new slot after them gets weight 1,
  // so the homogeneous CV (x, y, z, 1) stands for the same point.
  for (int i = 0; i < m_cv_count; ++i) {
    std::memcpy(cv + static_cast<size_t>(i) * stride, m_cv + static_cast<size_t>(i) * m_cv_stride,
                sizeof(double) * static_cast<size_t>(dim));
    cv[static_cast<size_t>(i) * stride + dim] = 1.0;
  }
  ReleaseDoubles(m_cv, m_cv_capacity);
  m_cv = cv;
  m_cv_capacity = capacity;
  m_cv_stride = stride;
  m_is_rat = 1;
  return true;
}

ON_Curve* ON_NurbsCurve::DuplicateCurve() const { return new ON_NurbsCurve(*this); }

bool ON_NurbsCurve::IsValid(ON_TextLog*) const {
  if (!Consistent() || !ON_IsValidKnotVector(m_order, m_cv_count, m_knot)) return false;
  const int size = CVSize();
  for (int i = 0; i < m_cv_count; ++i) {
    const double* cv = m_cv + static_cast<size_t>(i) * m_cv_stride;
    for (int k = 0; k < size; ++k)
      if (!ON_IsValid(cv[k])) return false;
  }
  return true;
}

ON_Interval ON_NurbsCurve::Domain() const {
  if (!Consistent()) return ON_Interval();
  // For order 3 with 5 CVs and knots 0, 0, 1, 2, 3, 3, this is [knot[1], knot[4]] = [0, 3].
  return ON_Interval(m_knot[m_order - 2], m_knot[m_cv_count - 1]);
}

bool ON_NurbsCurve::Evaluate(double t, int der_count, int v_stride, double* v, int side, int* hint) const {
  if (!Consistent() || der_count < 0 || v_stride < m_dim || !v) return false;
  // The hint carries the span found by an earlier call into the search and receives the new span;
  // that span's knots and CVs are passed starting at index span.
  const int span = ON_NurbsSpanIndex(m_order, m_cv_count, m_knot, t, side, hint ? *hint : 0);
  if (hint) *hint = span;
  return on_detail::EvaluateNurbsSpan(m_dim, m_is_rat != 0, m_order, m_knot + span, m_cv_stride,
                                      m_cv + static_cast<size_t>(span) * m_cv_stride, der_count, t, v_stride, v);
}

bool ON_NurbsCurve::IsClosed() const {
  if (IsPeriodic()) return true;
  return Consistent() && m_cv_count >= 4 && ON_Curve::IsClosed();
}

bool ON_NurbsCurve::IsPeriodic() const {
  if (!Consistent() || !ON_IsKnotVectorPeriodic(m_order, m_cv_count, m_knot)) return false;
  // For a cubic with 7 CVs the shift is 4, so CV0, CV1 and CV2 are compared with CV4, CV5 and CV6.
  const int shift = m_cv_count - m_order + 1;
  for (int i = 0; i < m_order - 1; ++i)
    if (!ON_PointsAreCoincident(m_dim, m_is_rat != 0, CV(i), CV(i + shift))) return false;
  return true;
}

int ON_NurbsCurve::GetNurbForm(ON_NurbsCurve& nurbs_curve, double, const ON_Interval* subdomain) const {
  if (subdomain && *subdomain != Domain()) return 0;
  if (&nurbs_curve != this) nurbs_curve = *this;
  return nurbs_curve.IsValid() ? 1 : 0;
}

bool ON_NurbsCurve::GetBBox(double* boxmin, double* boxmax, bool grow) const {
  if (!Consistent() || !boxmin || !boxmax) return false;
  // The first CV resets the box unless grow is set; GrowBox fails on a zero weight, which ends the
  // loop with false.
  for (int i = 0; i < m_cv_count; ++i)
    if (!on_detail::GrowBox(m_dim, m_is_rat != 0, m_cv + static_cast<size_t>(i) * m_cv_stride, !grow && i == 0,
                            boxmin, boxmax))
      return false;
  return true;
}

bool ON_NurbsCurve::Transform(const ON_Xform& xform) {
  if (!Consistent() || m_dim > 3) return false;
  // A projective transformation changes the weights, so the curve is made rational first; if that
  // fails, nothing has been transformed.
  if (on_detail::IsProjective(xform) && !MakeRational()) return false;
  for (int i = 0; i < m_cv_count; ++i)
    on_detail::TransformCV(xform, m_dim, m_is_rat != 0, m_cv + static_cast<size_t>(i) * m_cv_stride);
  return true;
}
