// make_manual: turns the Markdown manual into a PDF with Qt's own Markdown
// reader and PDF writer, so that building the manual needs nothing beyond Qt.
//
//   QT_QPA_PLATFORM=offscreen make_manual <manual.md> <manual.pdf>
//
// The document is laid out in 96-dpi pixels on an A4 page less its margins and
// painted page by page into the PDF, scaled to the writer's resolution, with a
// page number below each page but the first. Pictures are read from paths
// relative to the Markdown file; one that cannot be read fails the run, and
// so does a missing Japanese font, so the build never ships a manual with
// holes or empty boxes in it.

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

namespace {

const QString kFontFamily = QStringLiteral("IPAGothic");
constexpr double kLayoutDpi = 96.0;
constexpr double kMarginMm = 18.0;
constexpr double kFooterMm = 10.0;
constexpr double kBodyPointSize = 10.0;
// Pictures of the program are shown a little smaller than on the screen, all
// at the same scale, so that a button looks the same size in every picture.
constexpr double kPictureScale = 0.72;
const QColor kHeadingColour(0x1f, 0x4e, 0x79);

double MmToLayout(double mm) {
    return mm / 25.4 * kLayoutDpi;
}

void Fail(const QString& text) {
    std::fprintf(stderr, "make_manual: %s\n", qPrintable(text));
}

bool IsWide(QChar c) {
    return c.unicode() >= 0x2E80;
}

// Markdown turns a line break inside a paragraph into a space, which Japanese
// text does not have: join a line that ends in Japanese with a next line that
// goes on in Japanese (lines that start a list item, a table row or a heading
// start with an ASCII mark and are left alone).
QString JoinJapaneseLines(const QString& markdown) {
    const QStringList lines = markdown.split(u'\n');
    QString joined;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString& line = lines[index];
        if (index == 0) {
            joined += line;
            continue;
        }
        const QString next = line.trimmed();
        const QString previous = lines[index - 1];
        const bool goesOn =
            !next.isEmpty() && (IsWide(next.front()) ||
                                (next.startsWith(u"**") && next.size() > 2 && IsWide(next[2])));
        if (!previous.isEmpty() && IsWide(previous.back()) && goesOn) {
            joined += next;
        } else {
            joined += u'\n' + line;
        }
    }
    return joined;
}

struct Picture {
    int position;
    int length;
    QTextImageFormat format;
};

// Loads every picture the Markdown names and fits it to the text width.
bool PlacePictures(QTextDocument& doc, const QString& baseFolder, double textWidth) {
    std::vector<Picture> pictures;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                pictures.push_back({fragment.position(), fragment.length(),
                                    fragment.charFormat().toImageFormat()});
        }
    }
    for (Picture& picture : pictures) {
        const QString name = picture.format.name();
        const QString path = baseFolder + u'/' + name;
        const QImage image(path);
        if (image.isNull()) {
            Fail(QStringLiteral("cannot read the picture %1").arg(path));
            return false;
        }
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        const double width = std::min(image.width() * kPictureScale, textWidth);
        picture.format.setWidth(width);
        picture.format.setHeight(width * image.height() / image.width());
        QTextCursor cursor(&doc);
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
        // A picture stands in a paragraph of its own: centre it.
        QTextBlockFormat paragraph = cursor.blockFormat();
        if (cursor.block().length() == picture.length + 1) {
            paragraph.setAlignment(Qt::AlignHCenter);
            paragraph.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
            paragraph.setTopMargin(6);
            paragraph.setBottomMargin(2);
            cursor.setBlockFormat(paragraph);
        }
    }
    return true;
}

// One family throughout: the Markdown reader asks for a monospace family in
// code, which has no Japanese glyphs; IPAGothic is fixed-pitch itself.
void StyleText(QTextDocument& doc) {
    QTextCursor cursor(&doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        cursor.setPosition(block.position());
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        QTextCharFormat text;
        text.setFontFamilies({kFontFamily});
        const int level = block.blockFormat().headingLevel();
        if (level > 0) text.setForeground(kHeadingColour);
        cursor.mergeCharFormat(text);

        QTextBlockFormat paragraph = block.blockFormat();
        paragraph.setLineHeight(level > 0 ? 100 : 135, QTextBlockFormat::ProportionalHeight);
        if (level == 2) {
            // Each chapter starts on a page of its own.
            paragraph.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            paragraph.setTopMargin(0);
            paragraph.setBottomMargin(10);
        }
        cursor.setBlockFormat(paragraph);
    }
}

void StyleTables(QTextDocument& doc) {
    QTextCursor cursor(&doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        cursor.setPosition(block.position());
        QTextTable* table = cursor.currentTable();
        if (table == nullptr || table->firstPosition() != block.position()) continue;
        QTextTableFormat format = table->format();
        format.setBorder(0.6);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(QColor(0x90, 0x90, 0x90));
        format.setBorderCollapse(true);
        format.setCellPadding(4);
        format.setCellSpacing(0);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        table->setFormat(format);
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCellFormat head = table->cellAt(0, column).format().toTableCellFormat();
            head.setBackground(QColor(0xe4, 0xec, 0xf4));
            table->cellAt(0, column).setFormat(head);
        }
    }
}

struct Layout {
    QSizeF body;
    QString pictureFolder;
};

// The document, laid out on pages; the headings numbered in breakBefore start a page.
std::unique_ptr<QTextDocument> Lay(const QString& markdown, const Layout& layout,
                                   const std::set<int>& breakBefore) {
    auto doc = std::make_unique<QTextDocument>();
    QFont font(kFontFamily);
    font.setPointSizeF(kBodyPointSize);
    doc->setDefaultFont(font);
    doc->setDocumentMargin(0);
    doc->setMarkdown(markdown);
    StyleText(*doc);
    StyleTables(*doc);
    if (!PlacePictures(*doc, layout.pictureFolder, layout.body.width())) return nullptr;
    for (const int number : breakBefore) {
        const QTextBlock block = doc->findBlockByNumber(number);
        QTextBlockFormat paragraph = block.blockFormat();
        paragraph.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(paragraph);
    }
    doc->setPageSize(layout.body);
    return doc;
}

// The number of a heading that ends up at the foot of a page, apart from the
// text that follows it, or -1.
int HeadingLeftBehind(QTextDocument& doc) {
    const double pageHeight = doc.pageSize().height();
    const auto page = [&doc, pageHeight](const QTextBlock& block, bool lineBottom) {
        double y = doc.documentLayout()->blockBoundingRect(block).top();
        if (lineBottom && block.layout()->lineCount() > 0) y += block.layout()->lineAt(0).height();
        return static_cast<int>((y - 1) / pageHeight);
    };
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlock next = block.next();
        if (block.blockFormat().headingLevel() == 0 || !next.isValid()) continue;
        if (page(block, false) != page(next, true)) return block.blockNumber();
    }
    return -1;
}

bool WritePdf(QTextDocument& doc, const QString& outPath, const QSizeF& page, double margin,
              double footer) {
    QPdfWriter writer(outPath);
    writer.setTitle(QStringLiteral("タルヴァン 使い方説明書"));
    writer.setCreator(QStringLiteral("make_manual"));
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&writer)) {
        Fail(QStringLiteral("cannot write %1").arg(outPath));
        return false;
    }
    // Screenshots are text and lines: JPEG would blur them.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    const double scale = writer.resolution() / kLayoutDpi;
    const QSizeF body = doc.pageSize();
    // The painter is scaled to layout pixels, so the footer's size is given in them.
    QFont footerFont(kFontFamily);
    footerFont.setPixelSize(11);
    for (int index = 0; index < doc.pageCount(); ++index) {
        if (index > 0) writer.newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.translate(margin, margin - index * body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(QPointF(0, index * body.height()), body);
        painter.setClipRect(context.clip);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
        if (index == 0) continue;
        painter.save();
        painter.scale(scale, scale);
        painter.setFont(footerFont);
        painter.setPen(QColor(0x60, 0x60, 0x60));
        const QRectF footerBox(0, page.height() - margin - footer + 4, page.width(), footer);
        painter.drawText(footerBox, Qt::AlignHCenter | Qt::AlignVCenter,
                         QStringLiteral("— %1 —").arg(index + 1));
        painter.restore();
    }
    return painter.end();
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        Fail(QStringLiteral("usage: make_manual <manual.md> <manual.pdf>"));
        return 2;
    }
    const QString inPath = QString::fromLocal8Bit(argv[1]);
    const QString outPath = QString::fromLocal8Bit(argv[2]);
    if (!QFontDatabase::families().contains(kFontFamily)) {
        Fail(
            QStringLiteral("the font %1 is not installed (fonts-ipafont-gothic)").arg(kFontFamily));
        return 1;
    }
    QFile in(inPath);
    if (!in.open(QIODevice::ReadOnly)) {
        Fail(QStringLiteral("cannot read %1").arg(inPath));
        return 1;
    }

    const QSizeF page = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const QSizeF pageLayout(MmToLayout(page.width()), MmToLayout(page.height()));
    const double margin = MmToLayout(kMarginMm);
    const double footer = MmToLayout(kFooterMm);
    const QSizeF body(pageLayout.width() - 2 * margin, pageLayout.height() - 2 * margin - footer);

    const QString markdown = JoinJapaneseLines(QString::fromUtf8(in.readAll()));
    const Layout layout{body, QFileInfo(inPath).absolutePath()};
    // The layout has no keep-with-next: a heading left alone at the foot of a
    // page starts the next page instead, and the document is laid out afresh.
    std::set<int> breakBefore;
    std::unique_ptr<QTextDocument> doc;
    for (;;) {
        doc = Lay(markdown, layout, breakBefore);
        if (!doc) return 1;
        const int heading = HeadingLeftBehind(*doc);
        if (heading < 0 || !breakBefore.insert(heading).second) break;
    }

    if (!WritePdf(*doc, outPath, pageLayout, margin, footer)) return 1;
    std::printf("make_manual: %s, %d pages\n", qPrintable(outPath), doc->pageCount());
    return 0;
}
