/*
 * Low-level helpers over a raw CV of dim coordinates, followed by a weight at index dim when
 * rational. The setters and getters convert between that layout and Euclidean or homogeneous
 * points. GrowBox folds dehomogenized CVs into a running box, and TransformCV applies the whole
 * 4x4 matrix. ReserveDoubles and ReleaseDoubles manage the blocks of doubles behind them, where
 * capacity 0 marks a lent block.
 */
#include "opennurbs_cv.h"

#include <cstdlib>
#include <cstring>

#include "opennurbs_array.h"

namespace on_detail {

bool ReserveDoubles(double*& p, int& capacity, int needed) {
  if (needed <= capacity && p) return true;
  if (needed <= 0) return false;
  double* q = static_cast<double*>(std::calloc(static_cast<size_t>(needed), sizeof(double)));
  if (!q) OutOfMemory();
  // A lent block (capacity 0) is neither copied nor freed here; only an owned block's entries
  // move.
  if (p && capacity > 0) {
    std::memcpy(q, p, sizeof(double) * static_cast<size_t>(capacity));
    std::free(p);
  }
  p = q;
  capacity = needed;
  return true;
}

void ReleaseDoubles(double*& p, int& capacity) {
  // Freeing only when capacity is positive leaves lent blocks to their owner.
  if (p && capacity > 0) std::free(p);
  p = nullptr;
  capacity = 0;
}

void SetCV(int dim, bool is_rat, double* cv, const ON_3dPoint& point) {
  for (int i = 0; i < dim; ++i) cv[i] = i < 3 ? point[i] : 0.0;
  if (is_rat) cv[dim] = 1.0;
}

bool SetCV(int dim, bool is_rat, double* cv, const ON_4dPoint& point) {
  if (is_rat) {
    for (int i = 0; i < dim; ++i) cv[i] = i < 3 ? point[i] : 0.0;
    cv[dim] = point.w;
    return true;
  }
  // A non-rational CV can only hold the dehomogenized point, which needs a nonzero w.
  if (point.w == 0.0) return false;
  const double s = 1.0 / point.w;
  for (int i = 0; i < dim; ++i) cv[i] = i < 3 ? point[i] * s : 0.0;
  return true;
}

bool GetCV(int dim, bool is_rat, const double* cv, ON_3dPoint& point) {
  // A zero weight yields s of 0, which marks failure; for example, rational dim 3 with cv
  // (2,4,6,2) gives (1,2,3).
  const double s = !is_rat ? 1.0 : cv[dim] != 0.0 ? 1.0 / cv[dim] : 0.0;
  if (s == 0.0) {
    point = ON_3dPoint::UnsetPoint;
    return false;
  }
  point = ON_3dPoint(0.0, 0.0, 0.0);
  for (int i = 0; i < dim && i < 3; ++i) point[i] = cv[i] * s;
  return true;
}

void GetCV(int dim, bool is_rat, const double* cv, ON_4dPoint& point) {
  point = ON_4dPoint(0.0, 0.0, 0.0, is_rat ? cv[dim] : 1.0);
  for (int i = 0; i < dim && i < 3; ++i) point[i] = cv[i];
}

bool GrowBox(int dim, bool is_rat, const double* cv, bool first, double* boxmin, double* boxmax) {
  double s = 1.0;
  if (is_rat) {
    if (cv[dim] == 0.0) return false;
    s = 1.0 / cv[dim];
  }
  for (int k = 0; k < dim; ++k) {
    const double x = cv[k] * s;
    if (first) {
      boxmin[k] = boxmax[k] = x;
    } else {
      if (x < boxmin[k]) boxmin[k] = x;
      if (x > boxmax[k]) boxmax[k] = x;
    }
  }
  return true;
}

bool IsProjective(const ON_Xform& xform) {
  const double(&m)[4][4] = xform.m_xform;
  // Only a bottom row other than (0,0,0,1) makes the map projective.
  return m[3][0] != 0.0 || m[3][1] != 0.0 || m[3][2] != 0.0 || m[3][3] != 1.0;
}

void TransformCV(const ON_Xform& xform, int dim, bool is_rat, double* cv) {
  const double(&m)[4][4] = xform.m_xform;
  // A non-rational CV acts as weight 1, and its q[3] is dropped below.
  double p[4] = {0.0, 0.0, 0.0, is_rat ? cv[dim] : 1.0};
  for (int k = 0; k < dim; ++k) p[k] = cv[k];
  double q[4];
  for (int r = 0; r < 4; ++r) q[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3] * p[3];
  for (int k = 0; k < dim; ++k) cv[k] = q[k];
  if (is_rat) cv[dim] = q[3];
}

}  // namespace on_detail
