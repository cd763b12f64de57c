#pragma once
// The main view, the main frame's client window. Its upper band shows the two
// indicators (model answer, named ranges), the time readout and the position
// bar with the start, end and play markers; the dictation input lies below
// the band: the view draws the dictation session and turns keys into its calls. The view only shows
// the times the frame hands it and reports marker drags back to the frame as fractions of the
// medium:
//
//   frame --OnMediaOpened / UpdatePosition / SetRange--> view
//   view  --WM_APP+2 (play, every move) / WM_APP+3 (start, every move) /
//           WM_APP+15 (end, once on release)--> frame
//
// The bar and the readout are drawn into back buffers made once at their
// fixed sizes, through painters that stay open on them, so a playback tick
// neither allocates nor reallocates anything.

#include "base/media_time.h"
#include "base/messages.h"
#include "sentences/subtitle_cue.h"
#include "view/dictation_canvas.h"
#include "view/position_bar.h"
#include "view/waveform_picture.h"

#include <QColor>
#include <QCursor>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRawFont>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class DictationSession;
class EffectSounds;

class CChildView : public QWidget {
    Q_OBJECT
  public:
    explicit CChildView(DictationSession& session, QWidget* parent = nullptr);
    ~CChildView() override;

    // Where the drag messages go: the main frame.
    void SetFrameReceiver(QObject* frame) { m_frame = frame; }
    // Where Up and Down go: the range list pane.
    void SetRangeListReceiver(QObject* rangeList) { m_rangeList = rangeList; }

    // A medium has been opened: the range becomes the whole medium. The view
    // keeps its own copy of the model answer (none when the medium has none).
    void OnMediaOpened(MediaTime duration, bool hasRanges, std::optional<QString> modelAnswer);
    // The medium is closed: ends a drag, empties the readout, greys both indicators, and redraws.
    void OnMediaClosed();
    // The frame's playback tick: the readout always, the bar unless a marker is dragged.
    void UpdatePosition(MediaTime position);
    // The frame's copy of the play range; it shows at the next bar redraw.
    void SetRange(MediaTime start, MediaTime end);
    // The open medium's sound as far as the pass has come; an empty one shows none.
    void SetEnvelope(Envelope envelope);
    // Sentences a dialog would make, as ticks below the line; an empty list removes them.
    void ShowSentenceTicks(const QList<SubtitleCue>& sentences);
    // The model answer changed: the indicator follows it.
    void SetModelAnswer(std::optional<QString> modelAnswer);
    // The typing effects, played from files in `temporaryFolder`, in the set
    // and at the volume of the settings.
    void StartEffectSounds(const QString& temporaryFolder);
    const EffectSounds* Effects() const { return m_effects.get(); }
    // New font, colours and effect set from the settings dialog; the text starts again at the top.
    void ApplyDisplaySettings(const QString& fontFace, int fontSize, QColor back, QColor text,
                              int effectSet);
    const DictationCanvas& Canvas() const { return m_canvas; }

    DragMarker IsDragging() const { return m_bar.Dragging(); }
    const PositionBar& Bar() const { return m_bar; }
    bool HasRangeListIndicator() const { return m_rangeListPresent; }
    const std::optional<QString>& ModelAnswer() const { return m_modelAnswer; }

    // The background of the view: the "backcl" colour with the focus, grey without.
    QColor BackgroundColour() const;

  signals:
    // The character at `place` of the shown input was clicked.
    void TextClicked(qsizetype place);

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    // Draws the bar into its buffer; from the frame's times unless a marker is dragged.
    void DrawBar();
    void DrawTime();
    void PrepareTimeFont();
    // Draws the bar and shows it.
    void RedrawBar();
    void EndDrag();
    void SendFraction(AppMessage message);
    void RedrawText(DictationCanvas::Scrolling scrolling);
    // Page Up / Page Down: another file, or the text scrolled by a line (a pixel with Shift).
    void PageKey(bool down, bool shift);
    const QImage& IndicatorImage(bool lit, const QImage& litImage) const;

    DictationSession& m_session;
    DictationCanvas m_canvas;
    std::unique_ptr<EffectSounds> m_effects;
    bool m_pageMovesFile;
    PositionBar m_bar;
    Envelope m_envelope;
    WaveformPicture m_wave;
    QList<SubtitleCue> m_sentenceTicks;
    QPointer<QObject> m_frame;
    QPointer<QObject> m_rangeList;
    bool m_focused = false;
    bool m_rangeListPresent = false;
    std::optional<QString> m_modelAnswer;
    // A state change since the buffer was last drawn; the next paint draws it.
    bool m_barStale = true;
    bool m_timeStale = true;

    QColor m_backColour;
    QColor m_textColour;
    // The readout is laid out by hand from glyphs looked up once: it holds
    // only ASCII, and Qt's text layout would allocate on every tick.
    QRawFont m_timeFont;
    QGlyphRun m_timeGlyphs;
    std::array<quint32, 128> m_glyphOfChar{};
    std::array<qreal, 128> m_advanceOfChar{};
    std::array<quint32, PositionBar::kMaxTimeText> m_timeGlyphIndexes{};
    std::array<QPointF, PositionBar::kMaxTimeText> m_timeGlyphPositions{};
    // The readout's top sits at the top of its bitmap.
    qreal m_timeBaseline = 0;

    // Indicators, already at their drawn size; markers at theirs.
    QImage m_modelAnswerLit;
    QImage m_rangeListLit;
    QImage m_indicatorUnlit;
    QImage m_startMarker;
    QImage m_endMarker;
    QImage m_playMarker;
    QCursor m_startCursor;
    QCursor m_endCursor;
    QCursor m_playCursor;

    QImage m_barBuffer;
    QImage m_timeBuffer;
    // Declared after their buffers: they end before the buffers go.
    QPainter m_barPainter;
    QPainter m_timePainter;
};
