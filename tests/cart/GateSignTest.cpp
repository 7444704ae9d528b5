// A gate's label is part of the gate: a text and its board in the world (no canvas above them),
// standing on the gate's top bar, no wider than the gate and not much taller than a hand span
// above it, so it reads as the gate's sign and is hidden by what stands in front of it.

#include <gtest/gtest.h>

#include "cart/Multiplier.h"
#include "platform/Mesh.h"
#include "platform/Rendering.h"
#include "platform/ui/Canvas.h"
#include "support/ShippedContent.h"

namespace {

class GateSign : public ShippedContent {};

// The world box of an object's mesh.
Bounds WorldBounds(const SceneObject& o) {
    Bounds out;
    const Bounds local = o.GetComponent<MeshFilter>()->mesh()->bounds;
    for (int i = 0; i < 8; ++i) {
        out.Encapsulate(o.TransformPoint(Vec3((i & 1) ? local.max.x : local.min.x,
                                              (i & 2) ? local.max.y : local.min.y,
                                              (i & 4) ? local.max.z : local.min.z)));
    }
    return out;
}

TEST_F(GateSign, EveryGateLabelIsASignOnItsFrameInTheWorld) {
    int gates = 0;
    for (const char* level : {"Race1", "Race2", "Race3"}) {
        LoadScene(level);
        Seconds(0.1f);
        for (Multiplier* gate : FindObjectsOfType<Multiplier>()) {
            SceneObject& root = gate->sceneObject();
            SCOPED_TRACE(std::string(level) + " " + root.path());
            const SceneObject* label = ShippedContent::Find(root.path() + "/Label");
            const SceneObject* top = ShippedContent::Find(root.path() + "/Frame/Top");
            const SceneObject* board = ShippedContent::Find(root.path() + "/Label/Backing");
            ASSERT_NE(label, nullptr);
            ASSERT_NE(top, nullptr);
            ASSERT_NE(board, nullptr);
            const TextLabel3D* text = label->GetComponent<TextLabel3D>();
            ASSERT_NE(text, nullptr);
            EXPECT_FALSE(text->text.empty());
            EXPECT_EQ(label->GetComponentInParent<Canvas>(), nullptr) << "drawn as an overlay";
            const Bounds bar = WorldBounds(*top);
            const Bounds sign = WorldBounds(*board);
            // On the bar, as wide as the gate at most.
            EXPECT_GE(sign.min.y, bar.min.y - 0.05f);
            EXPECT_LE(sign.min.y, bar.max.y + 0.3f);
            EXPECT_LE(sign.max.y - bar.max.y, 1.4f);
            EXPECT_LE(std::max(sign.size().x, sign.size().z), std::max(bar.size().x, bar.size().z));
            // The text fits its board (both in the label's own plane).
            EXPECT_LE(text->fontSize * text->unitsToWorld,
                      board->GetComponent<MeshFilter>()->mesh()->bounds.size().y);
            ++gates;
        }
    }
    EXPECT_GT(gates, 0);
}

}  // namespace
