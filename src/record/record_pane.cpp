/*
 * Lays out one medium's record as a sentence table, two lists and a chart, and turns each value
 * into the text its cell or row shows. A new overview replaces everything at once: the table is
 * refilled with the chosen sentence found again, then the lists, then the chart, and last the page
 * is picked. The pane keeps copies of the sentences and words it shows, in row order, so that a
 * chosen row can be turned back into its data. Choices leave as signals; nothing here reads the
 * record.
 */
#include "record/record_pane.h"

#include "record/record_chart.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The header labels, the sample widths in sizeHint and the row texts in ShowSentences all follow
// this order, so a new column needs an entry in each. kName must stay first: the loops over the
// other columns start at kName + 1.
enum Column { kName, kLast, kBest, kTrend, kAttempts, kColumns };

// Accuracies such as 0.29 are a hair under their percent in binary.
constexpr double kPercentSlack = 1e-9;

// The section comes back without a parent; the layout makes the label and content its children,
// and the splitter adopts it when it is added.
QWidget* Captioned(const QString& caption, QWidget* content) {
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel(caption);
    label->setBuddy(content);
    layout->addWidget(label);
    layout->addWidget(content, 1);
    return section;
}

// Name and both ends must match exactly, so a sentence whose range was moved counts as another
// one.
bool IsSameSentence(const SentenceStanding& a, const SentenceStanding& b) {
    return a.rangeName == b.rangeName && a.rangeStart == b.rangeStart && a.rangeEnd == b.rangeEnd;
}

void ShowTexts(QListWidget* list, const QStringList& texts) {
    list->clear();
    list->addItems(texts);
}

} // namespace

QString PercentText(double accuracy) {
    // 0.29 * 100 comes out just below 29 and would be floored to 28; the slack lifts it to 29. It
    // is far too small to round up a real shortfall: 0.996 still gives 99%.
    return QString::number(static_cast<int>(std::floor(accuracy * 100 + kPercentSlack))) + u'%';
}

QString TrendMark(Trend trend) {
    switch (trend) {
    case Trend::Better:
        return QStringLiteral("↑");
    case Trend::Same:
        return QStringLiteral("→");
    case Trend::Worse:
        return QStringLiteral("↓");
    case Trend::None:
        break;
    }
    return {};
}

QString SentenceText(const SentenceStanding& sentence) {
    // All three must hold: a range without a name but with a start or end of its own is not taken
    // for the model answer.
    const bool modelAnswer =
        sentence.rangeName.isEmpty() && sentence.rangeStart == 0 && sentence.rangeEnd == 0;
    const QString name = modelAnswer ? QStringLiteral("模範解答") : sentence.rangeName;
    return sentence.mastered ? QStringLiteral("✓ ") + name : name;
}

QString VisibleLetter(char16_t letter) {
    // Space and line end come first because isSpace would otherwise catch them and show their
    // codes. The rest are padded to four hex digits: a tab becomes U+0009, a no-break space
    // U+00A0.
    if (letter == u' ') return QStringLiteral("␣");
    if (letter == u'\n') return QStringLiteral("↵");
    const QChar character(letter);
    if (character.isSpace() || !character.isPrint())
        return QStringLiteral("U+%1").arg(static_cast<uint>(letter), 4, 16, QChar(u'0')).toUpper();
    return character;
}

QString WordMissesText(const WordMisses& word) {
    return QStringLiteral("%1  %2").arg(word.word).arg(word.misses);
}

QString ConfusionText(const Confusion& confusion) {
    return QStringLiteral("%1 → %2  %3")
        .arg(VisibleLetter(confusion.expected), VisibleLetter(confusion.typed))
        .arg(confusion.count);
}

CRecordPane::CRecordPane(QWidget* parent)
    : QWidget(parent), m_pages(new QStackedWidget(this)),
      m_sentences(new QTableWidget(0, kColumns)), m_words(new QListWidget),
      m_confusions(new QListWidget), m_chart(new RecordChart) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    auto* nothingYet = new QLabel(QStringLiteral("記録はまだありません。"));
    nothingYet->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    nothingYet->setWordWrap(true);
    nothingYet->setContentsMargins(6, 6, 6, 6);
    // This is page 0 and the splitter added below is page 1; ShowOverview switches between them by
    // these numbers.
    m_pages->addWidget(nothingYet);

    m_sentences->setHorizontalHeaderLabels({QStringLiteral("文"), QStringLiteral("最新"),
                                            QStringLiteral("最高"), QStringLiteral("傾向"),
                                            QStringLiteral("回数")});
    m_sentences->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
    m_sentences->verticalHeader()->hide();
    m_sentences->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_sentences->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sentences->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_sentences->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sentences->setWordWrap(false);
    // Tab leaves the table for the lists instead of walking its cells.
    m_sentences->setTabKeyNavigation(false);
    m_sentences->installEventFilter(this);
    connect(m_sentences, &QTableWidget::cellDoubleClicked, this, [this](int row) { Choose(row); });

    connect(m_words, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // The item's text also carries the count, so the bare word is fetched by row from
        // m_shownWords.
        const int row = m_words->row(item);
        if (row >= 0 && row < m_shownWords.size()) emit WordChosen(m_shownWords.at(row).word);
    });

    auto* parts = new QSplitter(Qt::Vertical);
    parts->setChildrenCollapsible(false);
    parts->addWidget(m_sentences);
    parts->addWidget(Captioned(QStringLiteral("よく間違える語"), m_words));
    parts->addWidget(Captioned(QStringLiteral("聞き違い"), m_confusions));
    parts->addWidget(Captioned(QStringLiteral("日ごとの記録（30日）"), m_chart));
    // One factor for each part, in the order added above. The loop runs over the splitter's count,
    // so another part needs another factor or the array is read past its end.
    const int stretches[] = {3, 1, 1, 2};
    for (int index = 0; index < parts->count(); ++index)
        parts->setStretchFactor(index, stretches[index]);
    m_pages->addWidget(parts);

    setTabOrder(m_sentences, m_words);
    setTabOrder(m_words, m_confusions);
    setFocusProxy(m_sentences);
}

// Adds up the name column, the other columns, the scroll bar and the frame. Just the width is
// worked out here; the height is left to QWidget.
QSize CRecordPane::sizeHint() const {
    // A cell keeps a margin clear on either side of its text, and its grid line.
    const int cellMargins =
        2 * (m_sentences->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_sentences) +
             1) +
        (m_sentences->showGrid() ? 1 : 0);
    // Text is laid out in fractions of a pixel; a pixel more for the rounding.
    const QFontMetricsF metrics(m_sentences->font());
    const auto cellWidth = [&](const QString& text) {
        return static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + 1 + cellMargins;
    };
    int width = cellWidth(kTypicalSentenceName);
    // The other columns are sized to their widest entries or their headers.
    const QString widest[kColumns] = {{},
                                      QStringLiteral("100%"),
                                      QStringLiteral("100%"),
                                      QStringLiteral("↑"),
                                      QStringLiteral("999")};
    // A column is as wide as its sample entry or its header, whichever needs more.
    for (int column = kName + 1; column < kColumns; ++column)
        width += std::max(cellWidth(widest[column]),
                          m_sentences->horizontalHeader()->sectionSizeHint(column));
    width += m_sentences->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_sentences) +
             2 * m_sentences->frameWidth();
    return {width, QWidget::sizeHint().height()};
}

void CRecordPane::AddView(const QString& title, QWidget* view) {
    // The tab widget is made when a second view arrives, so a pane with one view has no tab bar.
    // It must take m_pages' place in the layout before addTab gives m_pages a new parent, because
    // that removes it from the layout and leaves nothing to replace.
    if (!m_views) {
        m_views = new QTabWidget;
        m_views->setDocumentMode(true);
        layout()->replaceWidget(m_pages, m_views);
        m_views->addTab(m_pages, QStringLiteral("記録"));
    }
    m_views->addTab(view, title);
}

void CRecordPane::ShowOverview(const RecordOverview& overview) {
    ShowSentences(overview.sentences);
    // Kept in the same order as the list rows, which the activation handler relies on.
    m_shownWords = overview.words;
    QStringList words;
    for (const WordMisses& word : overview.words)
        words.append(WordMissesText(word));
    ShowTexts(m_words, words);
    QStringList confusions;
    for (const Confusion& confusion : overview.confusions)
        confusions.append(ConfusionText(confusion));
    ShowTexts(m_confusions, confusions);
    m_chart->SetDays(overview.days);
    // The table and lists are filled even for an empty overview, so nothing of the former medium
    // stays behind the message.
    m_pages->setCurrentIndex(overview.IsEmpty() ? 0 : 1);
}

void CRecordPane::ShowSentences(const QList<SentenceStanding>& sentences) {
    // The choice is copied out before m_shown is replaced, since the row number means nothing in
    // the new order. If the sentence in row 4 now stands in row 1, row 1 is chosen; if it is gone,
    // row 0 is.
    const int chosenRow = m_sentences->currentRow();
    const std::optional<SentenceStanding> chosen = chosenRow >= 0 && chosenRow < m_shown.size()
                                                       ? std::optional(m_shown.at(chosenRow))
                                                       : std::nullopt;
    m_shown = sentences;
    m_sentences->clearContents();
    m_sentences->setRowCount(static_cast<int>(sentences.size()));
    int rowToChoose = 0;
    for (int row = 0; row < m_sentences->rowCount(); ++row) {
        const SentenceStanding& sentence = sentences.at(row);
        if (chosen && IsSameSentence(sentence, *chosen)) rowToChoose = row;
        const QString texts[kColumns] = {SentenceText(sentence), PercentText(sentence.lastAccuracy),
                                         PercentText(sentence.bestAccuracy),
                                         TrendMark(sentence.trend),
                                         QString::number(sentence.attempts)};
        for (int column = 0; column < kColumns; ++column) {
            auto* cell = new QTableWidgetItem(texts[column]);
            cell->setTextAlignment(column == kName    ? Qt::AlignLeft | Qt::AlignVCenter
                                   : column == kTrend ? Qt::AlignCenter
                                                      : Qt::AlignRight | Qt::AlignVCenter);
            m_sentences->setItem(row, column, cell);
        }
        // A narrow dock cuts long names.
        m_sentences->item(row, kName)->setToolTip(texts[kName]);
    }
    // Once, not as each cell comes (a header that sizes itself to its
    // contents measures every row again for every cell).
    for (int column = kName + 1; column < kColumns; ++column)
        m_sentences->resizeColumnToContents(column);
    // This moves the highlight without reporting a choice: SentenceChosen is emitted by Choose
    // alone.
    if (!sentences.isEmpty()) m_sentences->setCurrentCell(rowToChoose, kName);
}

void CRecordPane::Choose(int row) {
    // The current row is -1 when the table has none, so Return in an empty table does nothing.
    if (row >= 0 && row < m_shown.size()) emit SentenceChosen(m_shown.at(row));
}

bool CRecordPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_sentences && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both the main and the keypad key count. Returning true keeps the table from handling the
        // key as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Choose(m_sentences->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
