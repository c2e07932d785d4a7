#include "core/matrix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

// The rolling balls turn about coordinate axes without normalising them: that must give
// the same bits as the general rotation, which normalises first, at every angle a ball
// can produce (signed zeros, huge and non-finite angles included).
TEST(MatrixTest, RotationAboutAUnitAxisIsTheGeneralRotationBitForBit) {
    std::vector<float> angles = {0.0f,
                                 -0.0f,
                                 1e-30f,
                                 -1e-30f,
                                 1e30f,
                                 -3e38f,
                                 std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    for (int i = -5000; i <= 5000; ++i)
        angles.push_back(static_cast<float>(i) * 0.00173f);
    const float axes[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (const auto& axis : axes) {
        for (float angle : angles) {
            D3DMATRIX general, unit;
            ASSERT_EQ(Mat_RotationAxis(&general, angle, axis[0], axis[1], axis[2]), 1);
            Mat_RotationUnitAxis(&unit, angle, axis[0], axis[1], axis[2]);
            ASSERT_EQ(std::memcmp(&general, &unit, sizeof(general)), 0)
                << "angle " << angle << " axis " << axis[0] << axis[1] << axis[2];
        }
    }
}

} // namespace
