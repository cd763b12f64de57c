#include "base/messages.h"
#include "platform/settings_store.h"
#include "playback/speed_volume_sliders.h"
#include "playback/tool_sliders.h"
#include "test_world.h"

#include <QtTest>

namespace {

using S = SpeedVolumeSliders;

// Comparable with ==, so that one QCOMPARE on a whole list checks the messages, their numbers,
// their order and their count together.
struct Received {
    AppMessage message;
    int number;
    bool operator==(const Received&) const = default;
};

// Stands in for the main frame or the main view: records the messages it gets.
class ReceiverStandIn : public QObject {
  public:
    QList<Received> received;

  protected:
    // Application messages arrive as Qt events. From gives null for other events, and those must
    // still reach QObject, which handles timers, deferred deletes and the like.
    bool event(QEvent* event) override {
        AppMessageEvent* message = AppMessageEvent::From(event);
        if (!message) return QObject::event(event);
        received.append({message->Message(), NumberOf(*message)});
        return true;
    }
};

// Stands in for the toolbar: counts the mouse events the sliders pass on.
class ToolbarStandIn : public QWidget {
  public:
    int presses = 0;
    int moves = 0;
    int releases = 0;
    int contextMenus = 0;

  protected:
    // The handlers do not call QWidget's own, which would ignore the event; counting is their only
    // effect.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
    void contextMenuEvent(QContextMenuEvent*) override { ++contextMenus; }
};

} // namespace

// QTest::addColumn and QFETCH carry values through Qt's meta-type system, which has to know these
// types. The macro specialises a Qt template, so it must stand outside the anonymous namespace.
Q_DECLARE_METATYPE(SliderPress)
Q_DECLARE_METATYPE(Slider)
Q_DECLARE_METATYPE(AppMessage)

class TestSpeedVolumeSliders : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<ToolbarStandIn> m_toolbar;
    // Owned by m_toolbar as its Qt child: it is deleted with the toolbar and must not be used
    // after cleanup.
    CToolSliders* m_sliders = nullptr;
    // The two receivers live as long as the test object, not one test, which is why init empties
    // their lists.
    ReceiverStandIn m_frame;
    ReceiverStandIn m_view;

    // Widget point of a toolbar x.
    static QPoint At(int toolbarX) { return {toolbarX - S::kOrigin, 12}; }

    void MakeSliders() {
        m_toolbar = std::make_unique<ToolbarStandIn>();
        m_sliders = new CToolSliders(m_toolbar.get());
        // The place within the toolbar does not change where a press lands, because At gives
        // points in the sliders' own coordinates.
        m_sliders->move(30, 4);
        m_sliders->SetFrameReceiver(&m_frame);
        m_sliders->SetViewReceiver(&m_view);
        m_toolbar->resize(400, 40);
        m_toolbar->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_toolbar.get()));
    }
    void Press(int toolbarX, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(m_sliders, button, {}, At(toolbarX));
    }
    void MoveTo(int toolbarX) { QTest::mouseMove(m_sliders, At(toolbarX)); }
    void Release(int toolbarX) { QTest::mouseRelease(m_sliders, Qt::LeftButton, {}, At(toolbarX)); }

  private slots:
    void init() {
        m_world = std::make_unique<TestWorld>();
        m_frame.received.clear();
        m_view.received.clear();
        // The speed knob can only be grabbed while speed change is on, so tests start with it on
        // unless they store another value.
        WriteSetting(Setting::kSpeedChange, 1);
    }
    void cleanup() {
        // The toolbar goes first and takes the sliders with it, while the world they were made in
        // still exists.
        m_toolbar.reset();
        m_world.reset();
    }

    // Each press on a knob, on a track or just past an area, with the volumes at the stored
    // positions and the speed at 15 (knob box 505..515).
    void pressGrabsOnlyTheKnob_data() {
        QTest::addColumn<int>("fileVolume");
        QTest::addColumn<int>("effectVolume");
        QTest::addColumn<int>("x");
        QTest::addColumn<SliderPress>("press");
        QTest::addColumn<Slider>("dragged");
        QTest::addColumn<int>("grabOffset");
        // Rows that grab nothing leave out the last two arguments and so expect Slider::None.
        const auto row = [](const char* name, int f, int e, int x, SliderPress press,
                            Slider dragged = Slider::None, int offset = 0) {
            QTest::newRow(name) << f << e << x << press << dragged << offset;
        };
        using P = SliderPress;
        // The speed area begins at 490, so at position 15 the knob's left edge is 490 + 15 = 505
        // and its centre 510. The grab offset is the pointer minus the centre: 505 - 510 = -5 at
        // the left edge, 515 - 510 = 5 at the right.
        row("speed knob left edge", 50, 50, 505, P::Drag, Slider::Speed, -5);
        row("speed knob right edge", 50, 50, 515, P::Drag, Slider::Speed, 5);
        row("speed track right of the knob", 50, 50, 516, P::Swallow);
        row("speed track left of the knob", 50, 50, 504, P::Swallow);
        // Both ends of the area, 490 and 544, still belong to the slider; 545 is the first pixel
        // that does not.
        row("speed area start", 50, 50, 490, P::Swallow);
        row("speed area end", 50, 50, 544, P::Swallow);
        row("past the speed area", 50, 50, 545, P::PassOn);
        row("speed label", 50, 50, 470, P::PassOn);
        // The file volume area begins at 290, so position 20 puts the knob at 310..320.
        row("file knob left edge", 20, 50, 310, P::Drag, Slider::FileVolume, -5);
        row("file knob right edge", 20, 50, 320, P::Drag, Slider::FileVolume, 5);
        row("file track right of the knob", 20, 50, 321, P::Swallow);
        row("file track left of the knob", 20, 50, 309, P::Swallow);
        row("file knob at 0, left edge", 0, 50, 290, P::Drag, Slider::FileVolume, -5);
        row("before the file area", 0, 50, 289, P::PassOn);
        // At 50 the knob covers 340..350, but the area ends at 349. The area is what counts: 349
        // grabs with offset 349 - 345 = 4, while 350, still on the knob's box, goes to the
        // toolbar.
        row("file knob at 50, area end", 50, 50, 349, P::Drag, Slider::FileVolume, 4);
        row("file knob at 50, right edge past the area", 50, 50, 350, P::PassOn);
        row("file label", 50, 50, 270, P::PassOn);
        // The effect volume area begins at 390 and has the same layout: position 10 gives a knob
        // at 400..410, position 50 one at 440..450 that is cut off at 449.
        row("effect knob left edge", 50, 10, 400, P::Drag, Slider::EffectVolume, -5);
        row("effect knob right edge", 50, 10, 410, P::Drag, Slider::EffectVolume, 5);
        row("effect track right of the knob", 50, 10, 411, P::Swallow);
        row("effect track left of the knob", 50, 10, 399, P::Swallow);
        row("effect knob at 50, area end", 50, 50, 449, P::Drag, Slider::EffectVolume, 4);
        row("effect knob at 50, right edge past the area", 50, 50, 450, P::PassOn);
    }
    void pressGrabsOnlyTheKnob() {
        QFETCH(int, fileVolume);
        QFETCH(int, effectVolume);
        QFETCH(int, x);
        QFETCH(SliderPress, press);
        QFETCH(Slider, dragged);
        QFETCH(int, grabOffset);
        WriteSetting(Setting::kFileVolume, fileVolume);
        WriteSetting(Setting::kEffectVolume, effectVolume);
        // No widget here, so the x values go in as toolbar coordinates, and LoadSettings has to be
        // called by hand after the volumes are written.
        S sliders;
        sliders.LoadSettings();
        QCOMPARE(sliders.LeftPress({x, 12}), press);
        QCOMPARE(sliders.Dragging(), dragged);
        // The offset is compared only for a drag; in the other rows the column holds nothing but
        // the default 0.
        if (dragged != Slider::None) QCOMPARE(sliders.GrabOffset(), grabOffset);
        // A press that misses the knob leaves every knob where it was.
        QCOMPARE(sliders.Position(Slider::FileVolume), fileVolume);
        QCOMPARE(sliders.Position(Slider::EffectVolume), effectVolume);
        QCOMPARE(sliders.Position(Slider::Speed), S::kNormalSpeed);
    }

    // Only the presses the sliders do not take reach the toolbar, from the widget's own
    // coordinates.
    void widgetPassesOnWhatItDoesNotTake() {
        MakeSliders();
        // 545, 350 and 450 are each the first pixel past an area, so all three presses are passed
        // on.
        Press(545);
        Release(545);
        Press(350);
        Press(450);
        QCOMPARE(m_toolbar->presses, 3);
        Press(544); // speed track: swallowed, and a move without a drag is the toolbar's
        MoveTo(520);
        QCOMPARE(m_toolbar->moves, 1);
        Release(520);
        Press(505); // speed knob
        QCOMPARE(m_toolbar->presses, 3);
        QCOMPARE(m_sliders->Sliders().Dragging(), Slider::Speed);
        Release(505);
        QCOMPARE(m_sliders->Sliders().Dragging(), Slider::None);
        // The three are the releases at 545, 520 and 505; the last one ended a drag.
        QCOMPARE(m_toolbar->releases, 3); // every release, also after a drag
        QVERIFY(m_frame.received.isEmpty());
    }

    // Grabbed 3 pixels left of its centre, the knob keeps that pixel under the pointer.
    void dragKeepsTheGrabOffset() {
        WriteSetting(Setting::kFileVolume, 20); // knob 310..320, centre 315
        MakeSliders();
        // The offset is 312 - 315 = -3. Moving to 330 puts the centre at 333 and the left edge at
        // 328, which is position 328 - 290 = 38. Without the offset the knob would jump to 35.
        Press(312);
        MoveTo(330);
        QCOMPARE(m_sliders->Sliders().Position(Slider::FileVolume), 38);
        QCOMPARE(m_sliders->Sliders().KnobLeft(Slider::FileVolume), 328);
        MoveTo(312);
        QCOMPARE(m_sliders->Sliders().Position(Slider::FileVolume), 20);
        // A volume is sent as 50 minus the position, so 38 goes out as 12 and 20 as 30.
        QCOMPARE(m_frame.received,
                 (QList<Received>{{WM_APP_FILE_VOLUME, 50 - 38}, {WM_APP_FILE_VOLUME, 50 - 20}}));
        QVERIFY(m_view.received.isEmpty());
    }

    // Every move of a drag sends, also when the knob stays at an end; the receiver follows
    // the slider. Moves run far past the widget on both sides.
    void dragClampsAndSendsOnEveryMove_data() {
        QTest::addColumn<int>("knobCentre");
        QTest::addColumn<AppMessage>("message");
        QTest::addColumn<bool>("toView");
        QTest::addColumn<int>("atRight");
        QTest::addColumn<int>("atLeft");
        // Speed is sent as the position itself, so the right end gives 45 and the left end 0.
        // Volumes are sent reversed, so their right end gives 0 and their left end 50.
        QTest::newRow("speed") << 505 + 5 << WM_APP_SPEED << false << 45 << 0;
        QTest::newRow("file volume") << 340 + 5 << WM_APP_FILE_VOLUME << false << 0 << 50;
        // The effect volume starts from its setting's default, so the knob's centre is worked out
        // from that and not written as a number.
        QTest::newRow("effect volume") << 390 + Setting::kEffectVolume.defaultValue + 5
                                       << WM_APP_EFFECT_VOLUME << true << 0 << 50;
    }
    void dragClampsAndSendsOnEveryMove() {
        QFETCH(int, knobCentre);
        QFETCH(AppMessage, message);
        QFETCH(bool, toView);
        QFETCH(int, atRight);
        QFETCH(int, atLeft);
        MakeSliders();
        Press(knobCentre);
        // The repeated 901 and -300 show that a move to the same x sends again; 0 and -300 lie
        // left of all three areas.
        for (const int x : {900, 901, 901, 0, -300, -300})
            MoveTo(x);
        const ReceiverStandIn& receiver = toView ? m_view : m_frame;
        const ReceiverStandIn& other = toView ? m_frame : m_view;
        QCOMPARE(receiver.received, (QList<Received>{{message, atRight},
                                                     {message, atRight},
                                                     {message, atRight},
                                                     {message, atLeft},
                                                     {message, atLeft},
                                                     {message, atLeft}}));
        QVERIFY(other.received.isEmpty());
        // While a drag runs the sliders keep the moves to themselves.
        QCOMPARE(m_toolbar->moves, 0);
        Release(-300);
        QCOMPARE(m_sliders->Sliders().Dragging(), Slider::None);
    }

    // With speed change off the speed knob cannot be grabbed and the press is swallowed; a
    // right-click still brings normal speed back, and the knob keeps its position when speed
    // change is turned off or on.
    void speedWhileSpeedChangeIsOff() {
        MakeSliders();
        // 510 is the knob's centre, so the offset is 0. At 530 the left edge is 525, and 525 - 490
        // = 35.
        Press(510);
        MoveTo(530); // speed 35
        Release(530);
        // Drops what the drag sent, so that later checks see only messages sent while speed change
        // is off.
        m_frame.received.clear();
        m_sliders->SetSpeedChangeEnabled(false);
        QCOMPARE(m_sliders->Sliders().Position(Slider::Speed), 35);
        QCOMPARE(m_sliders->Sliders().SpeedKnobImage(), S::kSpeedOffImage);

        // 530 is the centre of the knob at 35, so only the switched-off state can keep this press
        // from starting a drag.
        Press(530);
        QCOMPARE(m_sliders->Sliders().Dragging(), Slider::None);
        MoveTo(540);
        QCOMPARE(m_toolbar->presses, 0);
        QVERIFY(m_frame.received.isEmpty());

        // 520 is in the speed area but left of the knob's box 525..535: the reset works anywhere
        // on the slider.
        Press(520, Qt::RightButton);
        QCOMPARE(m_sliders->Sliders().Position(Slider::Speed), 15);
        QCOMPARE(m_frame.received, (QList<Received>{{WM_APP_SPEED, 15}}));
        QCOMPARE(m_toolbar->presses, 0);
        Press(300, Qt::RightButton); // elsewhere the toolbar's
        QCOMPARE(m_toolbar->presses, 1);
        QCOMPARE(m_frame.received.size(), 1);

        // The reset has put the knob back at 15, so it shows the normal-speed picture once speed
        // change is on.
        m_sliders->SetSpeedChangeEnabled(true);
        QCOMPARE(m_sliders->Sliders().SpeedKnobImage(), S::kNormalSpeedImage);
    }

    // The toolbar's context menu does not open over the speed slider, whose right-click resets.
    void contextMenuOnlyOutsideTheSpeedSlider() {
        MakeSliders();
        // 490 and 544 are the two ends of the speed area, 545 is just past it and 300 is on the
        // file volume, so two of the four reach the toolbar.
        for (const int x : {490, 544, 545, 300}) {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, At(x), m_sliders->mapToGlobal(At(x)));
            // Qt carries a context menu event that a widget ignores on to its parent, so over the
            // speed slider the widget has to accept it.
            QApplication::sendEvent(m_sliders, &menu);
        }
        QCOMPARE(m_toolbar->contextMenus, 2);
    }

    void speedKnobPicture() {
        S sliders;
        sliders.SetSpeedChangeEnabled(true);
        QCOMPARE(sliders.SpeedKnobImage(), S::kNormalSpeedImage);
        QCOMPARE(sliders.LeftPress({510, 0}), SliderPress::Drag);
        // Grabbed at its centre, the knob goes to 16 at 511 and back to 15 at 510. One step off
        // normal is enough to change the picture, and returning by drag restores it.
        sliders.MoveTo(511);
        QCOMPARE(sliders.SpeedKnobImage(), S::kOtherSpeedImage);
        sliders.MoveTo(510);
        QCOMPARE(sliders.SpeedKnobImage(), S::kNormalSpeedImage);
        sliders.SetSpeedChangeEnabled(false);
        QCOMPARE(sliders.SpeedKnobImage(), S::kSpeedOffImage);
    }

    // The speed in force is written beside the scale; pointing at it says how
    // to reset it, or, while speed change is off, how to turn it on.
    void speedReadoutAndToolTip() {
        S sliders;
        sliders.SetSpeedChangeEnabled(true);
        QCOMPARE(sliders.SpeedReadout(), QStringLiteral("×1.00"));
        QCOMPARE(sliders.LeftPress({510, 0}), SliderPress::Drag);
        const struct {
            int x;
            const char* shown;
        } moves[] = {{480, "×0.50"}, {511, "×1.03"}, {525, "×1.50"}, {600, "×2.00"}};
        // The positions are 0, 16, 30 and 45, with 480 and 600 clamped to the ends. The expected
        // texts fit 0.5 + position / 30: for 16 that is 1.033, shown as 1.03.
        for (const auto& move : moves) {
            sliders.MoveTo(move.x);
            QCOMPARE(sliders.SpeedReadout(), QString::fromUtf8(move.shown));
            QVERIFY(sliders.SpeedToolTip().contains(QString::fromUtf8(move.shown)));
        }
        sliders.SetSpeedChangeEnabled(false);
        QVERIFY(sliders.SpeedToolTip().contains(QStringLiteral("速度変更機能有効")));

        CToolSliders widget;
        // kReadoutLeft is a toolbar x, so kOrigin is taken off to get a widget x. The widget must
        // ask for at least 40 pixels beyond it, or the readout would be cut off.
        QVERIFY(widget.sizeHint().width() >= S::kReadoutLeft - S::kOrigin + 40);
    }

    // A stored volume outside 0..50 shows and is saved back inside it; a missing one is 50.
    void storedVolumesAreKeptInRange_data() {
        QTest::addColumn<bool>("effect");
        QTest::addColumn<std::optional<int>>("stored");
        QTest::addColumn<int>("position");
        QTest::newRow("file 70") << false << std::optional(70) << 50;
        QTest::newRow("file -5") << false << std::optional(-5) << 0;
        QTest::newRow("file 37") << false << std::optional(37) << 37;
        // An empty optional means the setting is never written, so the slider has to start from
        // the default.
        QTest::newRow("file missing") << false << std::optional<int>() << 50;
        QTest::newRow("effect 70") << true << std::optional(70) << 50;
        QTest::newRow("effect -5") << true << std::optional(-5) << 0;
    }
    void storedVolumesAreKeptInRange() {
        QFETCH(bool, effect);
        QFETCH(std::optional<int>, stored);
        QFETCH(int, position);
        const NumberSetting& setting = effect ? Setting::kEffectVolume : Setting::kFileVolume;
        const Slider slider = effect ? Slider::EffectVolume : Slider::FileVolume;
        if (stored) WriteSetting(setting, *stored);
        MakeSliders();
        QCOMPARE(m_sliders->Sliders().Position(slider), position);
        QCOMPARE(m_sliders->Sliders().KnobLeft(slider), S::AreaLeft(slider) + position);
        // Overwrites the stored value first, so the final check passes only if SaveSliderSettings
        // really writes the position.
        WriteSetting(setting, 12345);
        m_sliders->SaveSliderSettings();
        QCOMPARE(ReadSetting(setting), position);
    }

    void speedChangeFollowsTheSetting_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("enabled");
        // Only 1 turns speed change on; 2 counts as off just as 0 does.
        QTest::newRow("1") << 1 << true;
        QTest::newRow("0") << 0 << false;
        QTest::newRow("2") << 2 << false;
    }
    void speedChangeFollowsTheSetting() {
        QFETCH(int, stored);
        QFETCH(bool, enabled);
        WriteSetting(Setting::kSpeedChange, stored);
        S sliders;
        sliders.LoadSettings();
        QCOMPARE(sliders.SpeedChangeEnabled(), enabled);
        QCOMPARE(sliders.Position(Slider::Speed), S::kNormalSpeed);
    }

    // The knobs are painted where the presses grab them: the knob's colour in the row through
    // its centre is centred on the knob's centre, in widget pixels.
    void knobsArePaintedWhereTheyAreGrabbed() {
        MakeSliders();
        // Each test must match one knob only within the scanned row, since checkKnob takes the
        // first and last matching pixel of the whole width.
        const auto isYellow = [](QColor c) {
            return c.red() > 200 && c.green() > 160 && c.blue() < 100;
        };
        const auto isOrange = [](QColor c) {
            return c.red() > 200 && c.green() > 90 && c.green() < 180 && c.blue() < 100;
        };
        const auto isLightBlue = [](QColor c) {
            return c.blue() > 200 && c.green() > 150 && c.red() < 160;
        };
        // Takes a fresh picture at each call, so it can be used again after a knob has moved.
        const auto checkKnob = [this](Slider slider, auto isKnobColour) {
            const QImage shot = m_sliders->grab().toImage();
            const int y = S::KnobTop(slider) + S::kKnobCentre;
            int first = -1, last = -1;
            for (int x = 0; x < shot.width(); ++x) {
                if (!isKnobColour(shot.pixelColor(x, y))) continue;
                if (first < 0) first = x;
                last = x;
            }
            // KnobLeft is a toolbar x, the picture starts at the widget's left edge; taking off
            // kOrigin brings both to the same scale. The halved sum is rounded down, hence the
            // tolerance of one pixel.
            const int centre = m_sliders->Sliders().KnobLeft(slider) - S::kOrigin + S::kKnobCentre;
            QVERIFY2(
                first >= 0 && std::abs((first + last) / 2 - centre) <= 1,
                qPrintable(
                    QStringLiteral("knob %1..%2, centre %3").arg(first).arg(last).arg(centre)));
        };
        checkKnob(Slider::FileVolume, isYellow);
        checkKnob(Slider::EffectVolume, isOrange);
        checkKnob(Slider::Speed, isLightBlue);
        // The volume is at its default 50, so 345 is the knob's centre. At 305 the left edge is
        // 300, which is position 10, and the picture has to follow.
        Press(345);
        MoveTo(305); // file volume 10
        Release(305);
        checkKnob(Slider::FileVolume, isYellow);
    }
};

// Makes a QApplication, which the widgets need, and runs the private slots as tests.
QTEST_MAIN(TestSpeedVolumeSliders)
#include "test_speed_volume_sliders.moc"
