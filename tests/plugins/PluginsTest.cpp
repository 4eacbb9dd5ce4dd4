#include "Engine/Android/AndroidJavaObject.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Error.h"
#include "Plugins/Desktop/DesktopPlugins.h"
#include "Plugins/TavikHaptic/Haptic.h"
#include "Plugins/TavikRuntimeVersion/RuntimeVersion.h"
#include "Plugins/TavikShare/Share.h"

#include <gtest/gtest.h>

using namespace Plugins;
using Engine::Android::DesktopJavaHost;
using Engine::Android::JavaObjectPeer;
using Engine::Android::JavaValue;

namespace {

class PluginsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Desktop::DesktopPlugins::Register();
        Desktop::DesktopPlugins::ClearRecords();
    }
};

TEST_F(PluginsTest, HapticStrengthsSendTheirPlatformValues) {
    TavikHaptic::Haptic::LightFeedback();
    TavikHaptic::Haptic::MediumFeedback();
    TavikHaptic::Haptic::HeavyFeedback();
    TavikHaptic::Haptic::RigidFeedback();
    TavikHaptic::Haptic::SoftFeedback();
    // Heavy and rigid feedback share the value 17, so five calls give four distinct numbers.
    // Comparing the whole vector also checks the order, and that no call was lost or sent twice.
    EXPECT_EQ(Desktop::DesktopPlugins::HapticFeedbacks(), (std::vector<std::int32_t>{6, 3, 17, 17, 16}));
}

TEST_F(PluginsTest, ShareForwardsMessageAndLink) {
    TavikShare::Share::ShareMessage("I am a Wordsmith (42%)", "https://tessary.test/share");
    // Fatal on failure, because the lines below index the first record and an empty vector has
    // none.
    ASSERT_EQ(Desktop::DesktopPlugins::Shares().size(), 1u);
    EXPECT_EQ(Desktop::DesktopPlugins::Shares()[0].Message, "I am a Wordsmith (42%)");
    EXPECT_EQ(Desktop::DesktopPlugins::Shares()[0].Url, "https://tessary.test/share");
}

TEST_F(PluginsTest, OnePluginInstancePerFacilityAndOneActivityRead) {
    const char* classes[] = {"gs.tavik.plugins.share.NativeShare", "gs.tavik.plugins.haptic.HapticFeedback",
                             "gs.tavik.plugins.versioncode.VersionCode"};
    // Earlier tests in the process may already have constructed these classes, so only the growth
    // from here on counts.
    std::vector<size_t> before;
    for (auto* c : classes)
        before.push_back(DesktopJavaHost::ConstructionCount(c));
    size_t activityReads = DesktopJavaHost::ActivityReadCount();
    // The stand-ins were registered anew by SetUp: each facility's first use constructs its plug-in
    // once, with the activity; later calls reuse it.
    for (int round = 0; round < 2; ++round) {
        TavikShare::Share::ShareMessage("a", "b");
        TavikHaptic::Haptic::LightFeedback();
        TavikRuntimeVersion::RuntimeVersion::GetVersion();
    }
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(DesktopJavaHost::ConstructionCount(classes[i]), before[i] + 1) << classes[i];
    // The activity is read once per constructed plug-in: three reads for six calls.
    EXPECT_EQ(DesktopJavaHost::ActivityReadCount(), activityReads + 3);
}

// A version-code plug-in whose answer the test chooses.
class FixedVersionCode : public JavaObjectPeer {
public:
    // Static because the host's factory makes the peer and the test holds no pointer to it. It is
    // read on each Invoke, so a new value takes effect without a new peer.
    static inline std::string Code;
    FixedVersionCode() : JavaObjectPeer("gs.tavik.plugins.versioncode.VersionCode") {}
    JavaValue Invoke(const std::string&, const std::vector<JavaValue>&) override { return Code; }
};

TEST_F(PluginsTest, VersionJoinsNameAndCodeWithOneDash) {
    TavikRuntimeVersion::RuntimeVersion::GetVersion(); // whatever was made before, a new stand-in replaces it
    DesktopJavaHost::RegisterClass(
        "gs.tavik.plugins.versioncode.VersionCode",
        [](const std::vector<JavaValue>&) { return std::make_shared<FixedVersionCode>(); });
    // An empty code still leaves the dash: a name of "1.2" gives "1.2-".
    FixedVersionCode::Code = "";
    EXPECT_EQ(TavikRuntimeVersion::RuntimeVersion::GetVersion(), Engine::Application::Version() + "-");
    FixedVersionCode::Code = "57";
    auto version = TavikRuntimeVersion::RuntimeVersion::GetVersion();
    EXPECT_EQ(version, Engine::Application::Version() + "-57");
    const std::string name = Engine::Application::Version();
    // The name may contain dashes of its own, so the count is relative: "1.0-beta" has one and
    // "1.0-beta-57" has two.
    EXPECT_EQ(std::count(version.begin(), version.end(), '-'), std::count(name.begin(), name.end(), '-') + 1);
}

TEST_F(PluginsTest, AMissingPluginClassFailsAndIsTriedAgain) {
    TavikShare::Share::ShareMessage("before", "u"); // a plug-in made earlier does not hide the removal
    DesktopJavaHost::UnregisterClass("gs.tavik.plugins.share.NativeShare");
    EXPECT_THROW(TavikShare::Share::ShareMessage("m", "u"), Engine::Error);
    // The second throw shows that a failed construction is not remembered as a usable instance.
    EXPECT_THROW(TavikShare::Share::ShareMessage("m", "u"), Engine::Error);
    Desktop::DesktopPlugins::Register();
    // Drops the "before" message, so the single share counted below is the one sent after the
    // class came back.
    Desktop::DesktopPlugins::ClearRecords();
    EXPECT_NO_THROW(TavikShare::Share::ShareMessage("m", "u"));
    EXPECT_EQ(Desktop::DesktopPlugins::Shares().size(), 1u);
}

} // namespace
