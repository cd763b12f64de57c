#include "view/child_view.h"

#include "answers/dictation_session.h"
#include "base/command_ids.h"
#include "platform/keyboard_locks.h"
#include "platform/settings_store.h"
#include "view/effect_sounds.h"
#include "view/virtual_key.h"
#include "widgets/display_face.h"

#include <QAction>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmap>

#include <algorithm>
#include <limits>

// The resources live in a static library; the linker keeps them only when named.
static void InitViewResources() {
    Q_INIT_RESOURCE(view);
}

namespace {

const QColor kSentenceStartColour(200, 40, 40);
const QColor kSentenceEndColour(90, 90, 90);

// Without the focus the whole view turns this grey.
constexpr QColor kUnfocusedGrey{180, 180, 180};

// Colours are stored as 0x00BBGGRR.
QColor ColourFromSetting(const NumberSetting& setting) {
    const int value = ReadSetting(setting);
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QImage LoadImage(const QString& path, int size) {
    QImage image(path);
    if (image.size() != QSize(size, size)) {
        image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Drag cursors have their hot spot at the arrow's tip, the top left.
QCursor LoadCursor(const QString& path) {
    return QCursor(QPixmap(path), 0, 0);
}

} // namespace

CChildView::CChildView(DictationSession& session, QWidget* parent)
    : QWidget(parent), m_session(session), m_pageMovesFile(IsNotZero(Setting::kPageMovesFile)) {
    InitViewResources();
    setFocusPolicy(Qt::StrongFocus);
    // The panes give way before the band does.
    setMinimumSize(PositionBar::kSmallestView);
    // Keys arrive as plain keys for the dictation input, never through an input method.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // paintEvent erases its region itself, in the colour that follows the focus.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);

    m_backColour = ColourFromSetting(Setting::kBackColour);
    m_textColour = ColourFromSetting(Setting::kTextColour);
    m_canvas.SetFont(InstalledDisplayFace(ReadSetting(Setting::kDictationFont)),
                     ReadSetting(Setting::kDictationFontSize));
    m_canvas.SetColours(m_backColour, m_textColour);
    connect(&m_session, &DictationSession::InputChanged, this, [this](bool restart) {
        if (restart) m_canvas.RestartScroll();
        RedrawText(DictationCanvas::Scrolling::Automatic);
    });

    const int indicator = PositionBar::kModelAnswerIndicator.width();
    m_modelAnswerLit = LoadImage(QStringLiteral(":/png/421.png"), indicator);
    m_rangeListLit = LoadImage(QStringLiteral(":/png/422.png"), indicator);
    m_indicatorUnlit = LoadImage(QStringLiteral(":/png/423.png"), indicator);
    m_startMarker = LoadImage(QStringLiteral(":/png/424.png"), PositionBar::kMarkerSize);
    m_endMarker = LoadImage(QStringLiteral(":/png/425.png"), PositionBar::kMarkerSize);
    m_playMarker = LoadImage(QStringLiteral(":/png/426.png"), PositionBar::kMarkerSize);
    m_startCursor = LoadCursor(QStringLiteral(":/cursor/361.png"));
    m_endCursor = LoadCursor(QStringLiteral(":/cursor/362.png"));
    m_playCursor = LoadCursor(QStringLiteral(":/cursor/363.png"));

    m_barBuffer = QImage(PositionBar::kBarBitmap, QImage::Format_RGB32);
    m_timeBuffer = QImage(PositionBar::kTimeBitmap, QImage::Format_RGB32);
    m_barPainter.begin(&m_barBuffer);
    m_timePainter.begin(&m_timeBuffer);
    m_timePainter.setPen(m_textColour);
    PrepareTimeFont();

    m_bar.SetClientWidth(width());
}

CChildView::~CChildView() = default;

void CChildView::PrepareTimeFont() {
    QFont font(QStringLiteral("ＭＳ ゴシック"), 9);
    font.setStyleHint(QFont::TypeWriter);
    m_timeFont = QRawFont::fromFont(font);
    m_timeBaseline = m_timeFont.ascent();
    for (int c = 0; c < int(m_glyphOfChar.size()); ++c) {
        const QChar character(c);
        int count = 1;
        if (!m_timeFont.glyphIndexesForChars(&character, 1, &m_glyphOfChar[c], &count)) continue;
        QPointF advance;
        m_timeFont.advancesForGlyphIndexes(&m_glyphOfChar[c], &advance, 1);
        m_advanceOfChar[c] = advance.x();
    }
    m_timeGlyphs.setRawFont(m_timeFont);
}

QColor CChildView::BackgroundColour() const {
    return m_focused ? m_backColour : kUnfocusedGrey;
}

void CChildView::OnMediaOpened(MediaTime duration, bool hasRanges,
                               std::optional<QString> modelAnswer) {
    m_bar.Open(duration);
    SetEnvelope({});
    m_rangeListPresent = hasRanges;
    m_modelAnswer = std::move(modelAnswer);
    // The first tick places the markers and draws the readout, even when the
    // new medium is as long as the last one; the indicators show now.
    m_barStale = true;
    m_timeStale = true;
    update(PositionBar::kModelAnswerIndicator);
    update(PositionBar::kRangeListIndicator);
}

void CChildView::SetEnvelope(Envelope envelope) {
    m_envelope = std::move(envelope);
    m_wave.Update(m_envelope, m_bar.Duration(), m_bar.BarWidth());
    m_barStale = true;
    update(m_bar.BarRect());
}

void CChildView::ShowSentenceTicks(const QList<SubtitleCue>& sentences) {
    m_sentenceTicks = sentences;
    RedrawBar();
}

void CChildView::OnMediaClosed() {
    if (m_bar.Dragging() != DragMarker::None) EndDrag();
    m_bar.Close();
    SetEnvelope({});
    m_rangeListPresent = false;
    m_modelAnswer.reset();
    m_barStale = true;
    m_timeStale = true;
    update();
}

// Nothing is drawn or sent to the screen for a tick that changes no pixel:
// the readout moves once a second, the play marker once per pixel of the bar.
void CChildView::UpdatePosition(MediaTime position) {
    if (m_bar.SetPosition(position) || m_timeStale) {
        DrawTime();
        update(PositionBar::TimeRect());
    }
    // A dragged marker follows the mouse, not the playback.
    if (m_bar.Dragging() != DragMarker::None) return;
    const int playLeft = m_bar.MarkerLeft(DragMarker::Play);
    m_bar.PlaceMarkers();
    if (m_barStale || m_bar.MarkerLeft(DragMarker::Play) != playLeft) RedrawBar();
}

void CChildView::SetRange(MediaTime start, MediaTime end) {
    m_bar.SetRange(start, end);
    m_barStale = true;
}

void CChildView::SetModelAnswer(std::optional<QString> modelAnswer) {
    m_modelAnswer = std::move(modelAnswer);
    update(PositionBar::kModelAnswerIndicator);
}

void CChildView::StartEffectSounds(const QString& temporaryFolder) {
    if (temporaryFolder.isEmpty())
        return; // no private folder: no sounds, rather than files elsewhere
    m_effects = std::make_unique<EffectSounds>(temporaryFolder);
    // An "e-vol" outside 0..50 is taken as it is stored; only a value so far
    // out that 50 minus it would overflow is held at the ends of int.
    const qint64 attenuation = 50 - qint64{ReadSetting(Setting::kEffectVolume)};
    m_effects->SetAttenuation(static_cast<int>(std::clamp<qint64>(
        attenuation, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    m_effects->SelectEffectSet(ReadSetting(Setting::kEffect));
    // The session may outlive the view (the frame's member, the view its child).
    m_session.SetEffectPlayer([view = QPointer<CChildView>(this)](EffectSound sound) {
        if (view) view->m_effects->PlayEffect(static_cast<int>(sound));
    });
}

void CChildView::ApplyDisplaySettings(const QString& fontFace, int fontSize, QColor back,
                                      QColor text, int effectSet) {
    if (m_effects) m_effects->SelectEffectSet(effectSet);
    m_backColour = back;
    m_textColour = text;
    m_timePainter.setPen(m_textColour);
    m_canvas.SetFont(InstalledDisplayFace(fontFace), fontSize);
    m_canvas.SetColours(back, text);
    m_canvas.MeasureLineHeight(false);
    m_canvas.RestartScroll();
    m_barStale = true;
    m_timeStale = true;
    RedrawText(DictationCanvas::Scrolling::Automatic);
    update();
}

// Before the first paint has measured the line height, the text waits for it.
void CChildView::RedrawText(DictationCanvas::Scrolling scrolling) {
    if (m_canvas.LineHeight() <= 0) return update();
    m_canvas.Redraw(m_session.Shown(), m_session.ShownHints(), scrolling, size(), m_focused);
    update(QRect(DictationCanvas::kOrigin, DictationCanvas::ShownRect(size()).size()));
}

void CChildView::PageKey(bool down, bool shift) {
    if (!m_bar.IsActive()) return;
    if (m_pageMovesFile) {
        if (m_frame) SendAppCommand(m_frame, down ? Command::kNextFile : Command::kPreviousFile);
        return;
    }
    const qreal step = shift ? 1 : m_canvas.LineHeight();
    m_canvas.ScrollBy(down ? -step : step);
    RedrawText(DictationCanvas::Scrolling::Manual);
}

void CChildView::DrawBar() {
    const bool dragging = m_bar.Dragging() != DragMarker::None;
    // Only the part of the bitmap that the window shows is drawn.
    const QRect shown(QPoint(0, 0), m_bar.BarRect().size());
    m_barPainter.fillRect(shown, dragging ? m_backColour : BackgroundColour());
    if (m_bar.IsActive()) {
        const auto x = [this](MediaTime time) {
            return PositionBar::MarkerX(time, m_bar.Duration(), m_bar.BarWidth());
        };
        m_wave.Draw(m_barPainter, {PositionBar::kLineStart, PositionBar::kLineY},
                    x(m_bar.RangeStart()), x(m_bar.RangeEnd()));
        // A sentence's start reaches up through the line, its end only below it.
        for (const SubtitleCue& sentence : std::as_const(m_sentenceTicks)) {
            m_barPainter.fillRect(PositionBar::kLineStart + x(sentence.start),
                                  PositionBar::kLineY - 8, 1, 20, kSentenceStartColour);
            m_barPainter.fillRect(PositionBar::kLineStart + x(sentence.end),
                                  PositionBar::kLineY + 2, 1, 10, kSentenceEndColour);
        }
    }
    m_barPainter.fillRect(PositionBar::kLineStart, PositionBar::kLineY,
                          m_bar.LineEnd() - PositionBar::kLineStart, 1, Qt::black);
    if (m_bar.IsActive()) {
        if (!dragging) m_bar.PlaceMarkers();
        for (const PositionBar::MarkerDrawing& marker : m_bar.Drawings()) {
            m_barPainter.fillRect(marker.tickX, marker.tickTop, 1,
                                  marker.tickBottom - marker.tickTop, Qt::black);
            const QImage& image = marker.marker == DragMarker::Start ? m_startMarker
                                  : marker.marker == DragMarker::End ? m_endMarker
                                                                     : m_playMarker;
            m_barPainter.drawImage(QPoint(marker.left, marker.imageTop), image);
        }
    }
    m_barStale = false;
}

void CChildView::DrawTime() {
    m_timePainter.fillRect(QRect(QPoint(0, 0), PositionBar::kTimeBitmap), BackgroundColour());
    const QStringView text = m_bar.TimeText();
    qreal x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode() < m_glyphOfChar.size() ? text[i].unicode() : u' ';
        m_timeGlyphIndexes[i] = m_glyphOfChar[c];
        m_timeGlyphPositions[i] = QPointF(x, 0);
        x += m_advanceOfChar[c];
    }
    if (!text.isEmpty()) {
        m_timeGlyphs.setRawData(m_timeGlyphIndexes.data(), m_timeGlyphPositions.data(),
                                int(text.size()));
        m_timePainter.drawGlyphRun(QPointF(0, m_timeBaseline), m_timeGlyphs);
    }
    m_timeStale = false;
}

void CChildView::RedrawBar() {
    DrawBar();
    update(m_bar.BarRect());
}

const QImage& CChildView::IndicatorImage(bool lit, const QImage& litImage) const {
    return lit ? litImage : m_indicatorUnlit;
}

void CChildView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), BackgroundColour());
    if (m_barStale) DrawBar();
    const QRect bar = m_bar.BarRect();
    painter.drawImage(bar.topLeft(), m_barBuffer, QRect(QPoint(0, 0), bar.size()));
    painter.drawImage(PositionBar::kModelAnswerIndicator.topLeft(),
                      IndicatorImage(m_modelAnswer.has_value(), m_modelAnswerLit));
    painter.drawImage(PositionBar::kRangeListIndicator.topLeft(),
                      IndicatorImage(m_rangeListPresent, m_rangeListLit));
    if (m_timeStale) DrawTime();
    painter.drawImage(PositionBar::kTimeOrigin, m_timeBuffer);
    if (m_canvas.LineHeight() <= 0) {
        m_canvas.MeasureLineHeight(true);
        m_canvas.Redraw(m_session.Shown(), m_session.ShownHints(),
                        DictationCanvas::Scrolling::Automatic, size(), m_focused);
    }
    painter.drawImage(DictationCanvas::kOrigin, m_canvas.Buffer(),
                      DictationCanvas::ShownRect(size()));
}

void CChildView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_bar.SetClientWidth(width());
    m_wave.Update(m_envelope, m_bar.Duration(), m_bar.BarWidth());
    m_barStale = true;
    if (m_canvas.LineHeight() > 0) {
        m_canvas.RestartScroll();
        RedrawText(DictationCanvas::Scrolling::Automatic);
    }
    update();
}

void CChildView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const DragMarker hit = m_bar.BeginDrag(event->position().toPoint());
    if (hit == DragMarker::None) {
        if (const std::optional<qsizetype> place =
                m_canvas.PlaceAt(event->position().toPoint(), size()))
            emit TextClicked(*place);
        return;
    }
    // Qt keeps sending the moves to this widget while the button is held.
    setCursor(hit == DragMarker::Play    ? m_playCursor
              : hit == DragMarker::Start ? m_startCursor
                                         : m_endCursor);
}

void CChildView::mouseMoveEvent(QMouseEvent* event) {
    const DragMarker dragged = m_bar.Dragging();
    if (!m_bar.IsActive() || dragged == DragMarker::None) return QWidget::mouseMoveEvent(event);
    m_bar.DragTo(static_cast<int>(event->position().x()));
    if (dragged == DragMarker::Play) SendFraction(WM_APP_DRAG_PLAY_MARKER);
    if (dragged == DragMarker::Start) SendFraction(WM_APP_DRAG_START_MARKER);
    RedrawBar();
}

void CChildView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_bar.IsActive() ||
        m_bar.Dragging() == DragMarker::None) {
        return QWidget::mouseReleaseEvent(event);
    }
    setCursor(Qt::ArrowCursor);
    const DragMarker dragged = m_bar.EndDrag(static_cast<int>(event->position().x()));
    // The markers go back to the frame's times at its next tick.
    m_barStale = true;
    if (dragged == DragMarker::End) SendFraction(WM_APP_DROP_END_MARKER);
}

void CChildView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    m_focused = true;
    m_barStale = true;
    m_timeStale = true;
    RedrawText(DictationCanvas::Scrolling::Automatic);
    update();
}

void CChildView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Leaving the window abandons a drag: the frame hears nothing of it, and an
    // unsent end marker goes back to the range end with the redraw below.
    if (m_bar.Dragging() != DragMarker::None) EndDrag();
    m_focused = false;
    m_barStale = true;
    m_timeStale = true;
    RedrawText(DictationCanvas::Scrolling::Automatic);
    update();
}

void CChildView::EndDrag() {
    m_bar.CancelDrag();
    setCursor(Qt::ArrowCursor);
}

void CChildView::SendFraction(AppMessage message) {
    if (!m_frame) return;
    ::SendFraction(m_frame, message, m_bar.DragFraction());
}

// Characters go to the dictation; Backspace erases; Page keys scroll or
// change the file; Left / Right skip and Up / Down step through the named
// ranges, not while a marker is dragged. Without named ranges Up / Down do
// nothing: the range list would make "None", the whole file, the play range.
void CChildView::keyPressEvent(QKeyEvent* event) {
    // The key of a command that is disabled now is still that command's key:
    // Ctrl+T without a model answer must not type a "t".
    const QKeySequence pressed(event->keyCombination());
    for (const QAction* action : window()->actions()) {
        if (action->shortcuts().contains(pressed)) return;
    }
    const bool capsLock = event->nativeModifiers() & kCapsLockBit;
    const VirtualKey key = VirtualKeyOf(event->key(), event->modifiers(), event->text(), capsLock);
    if (const std::optional<TypedCharacter> typed = CharacterOfKey(key)) {
        m_session.InputCharacter(typed->code, typed->keyCase);
        return;
    }
    const auto send = [this](QObject* receiver, AppMessage message) {
        if (receiver && m_bar.IsActive() && m_bar.Dragging() == DragMarker::None)
            SendAppMessage(receiver, message);
    };
    switch (key.code) {
    case Vk::kBack:
        m_session.EraseBack();
        return;
    case Vk::kPageUp:
    case Vk::kPageDown:
        PageKey(key.code == Vk::kPageDown, key.shift);
        return;
    case Vk::kLeft:
        send(m_frame, WM_APP_SKIP_BACK);
        return;
    case Vk::kRight:
        send(m_frame, WM_APP_SKIP_FORWARD);
        return;
    case Vk::kUp:
        if (m_rangeListPresent) send(m_rangeList, WM_APP_PREVIOUS_RANGE);
        return;
    case Vk::kDown:
        if (m_rangeListPresent) send(m_rangeList, WM_APP_NEXT_RANGE);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool CChildView::event(QEvent* event) {
    AppMessageEvent* message = AppMessageEvent::From(event);
    if (message && message->Message() == WM_APP_EFFECT_VOLUME) {
        if (m_effects) m_effects->SetAttenuation(NumberOf(*message));
        message->SetResult(0);
        return true;
    }
    if (message && message->Message() == WM_APP_RANGE_INDICATOR) {
        m_rangeListPresent = NumberOf(*message) != 0;
        update(PositionBar::kRangeListIndicator);
        message->SetResult(0);
        return true;
    }
    return QWidget::event(event);
}
