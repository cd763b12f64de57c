// The documents a learner reads name every command the program has: its menu
// text and its key stand in the manual (manual.md), readme.txt and both
// manual pages, so that a new command cannot go undocumented.

#include "app/main_frame.h"
#include "platform/settings_store.h"
#include "test_world.h"
#include "widgets/command_table.h"

#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

struct Command {
    QString text; // the menu text without its mnemonic and dots; empty for none
    QString key;  // as the documents write it ("Ctrl+T", "F3", "Shift+Tab"); empty for none
};

QString DocumentedKey(const QKeySequence& key) {
    QString text = key.toString(QKeySequence::PortableText);
    text.replace(QStringLiteral("Backtab"), QStringLiteral("Tab"));
    text.replace(QRegularExpression(QStringLiteral("\\bDel$")), QStringLiteral("Delete"));
    text.replace(QRegularExpression(QStringLiteral("\\bIns$")), QStringLiteral("Insert"));
    return text;
}

QString MenuText(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&|\\.\\.\\.$|\\t.*$")));
    return text.trimmed();
}

bool Names(const QString& document, const QString& key) {
    const QString pattern =
        QStringLiteral("(^|[^A-Za-z0-9+])%1([^A-Za-z0-9]|$)").arg(QRegularExpression::escape(key));
    return document.contains(QRegularExpression(pattern));
}

// What of `commands` the document does not name.
QStringList MissingFrom(const QString& document, const QList<Command>& commands) {
    QStringList missing;
    for (const Command& command : commands) {
        if (!command.text.isEmpty() && !document.contains(command.text))
            missing.append(command.text);
        if (!command.key.isEmpty() && !Names(document, command.key)) missing.append(command.key);
    }
    missing.removeDuplicates();
    return missing;
}

QString DocumentText(const QString& relative) {
    QFile file(QStringLiteral(TALVANE_SOURCE_DIR "/docs/") + relative);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // roff writes a minus as "\-" and bold as "\fB...\fR"; a learner reads "-" and the word.
    return QString::fromUtf8(file.readAll())
        .replace(QStringLiteral("\\-"), QStringLiteral("-"))
        .remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")));
}

} // namespace

class TestDocuments : public QObject {
    Q_OBJECT
  private:
    QList<Command> m_commands;

  private slots:
    void initTestCase() {
        TestWorld world;
        WriteSetting(Setting::kVersion, Setting::kCurrentVersion);
        CMainFrame frame;
        for (const QAction* action : frame.Commands().Actions())
            m_commands.append({MenuText(action->text()), DocumentedKey(action->shortcut())});
        QVERIFY(m_commands.size() > 40);
    }

    void everyCommandIsDocumented_data() {
        QTest::addColumn<QString>("document");
        for (const char* document : {"manual.md", "readme.txt", "talvane.1", "ja/talvane.1"})
            QTest::newRow(document) << QString::fromLatin1(document);
    }
    void everyCommandIsDocumented() {
        QFETCH(QString, document);
        const QString text = DocumentText(document);
        QVERIFY2(!text.isEmpty(), qPrintable(document));
        const QStringList missing = MissingFrom(text, m_commands);
        QVERIFY2(missing.isEmpty(),
                 qPrintable(document + QStringLiteral(" does not name: ") + missing.join(u", ")));
    }

    // Every setting a learner may change in Talvane.conf is described in
    // readme.txt and in the FILES section of both manual pages; those the
    // program keeps for itself (where windows stood, what was open) are not.
    void everySettingIsDocumented_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("section");
        QTest::newRow("readme.txt") << "readme.txt" << QString();
        QTest::newRow("talvane.1") << "talvane.1"
                                   << ".SH FILES";
        QTest::newRow("ja/talvane.1") << "ja/talvane.1"
                                      << ".SH ファイル";
    }
    void everySettingIsDocumented() {
        QFETCH(QString, document);
        QFETCH(QString, section);
        QFile header(QStringLiteral(TALVANE_SOURCE_DIR "/src/base/settings.h"));
        QVERIFY(header.open(QIODevice::ReadOnly));
        const QString settings = QString::fromUtf8(header.readAll());
        const QStringList kept{"version", "lastpath", "lastsubseek", "open",
                               "ansdlgx", "ansdlgy",  "ansdlgxs",    "ansdlgys"};
        QString text = DocumentText(document);
        if (!section.isEmpty()) {
            text = text.mid(text.indexOf(section));
            text = text.left(text.indexOf(QStringLiteral("\n.SH "), 1));
        }
        QStringList missing;
        int found = 0;
        const QRegularExpression name(QStringLiteral("\\{u\"([a-z-]+)\""));
        for (const QRegularExpressionMatch& match : name.globalMatch(settings)) {
            const QString setting = match.captured(1);
            ++found;
            if (!kept.contains(setting) && !Names(text, setting)) missing.append(setting);
        }
        QVERIFY2(found > 30, "the settings are not where the check reads them");
        QVERIFY2(missing.isEmpty(), qPrintable(document + QStringLiteral(" does not describe: ") +
                                               missing.join(u", ")));
    }

    // The check sees a command that a document leaves out.
    void aCommandLeftOutIsFound() {
        const QString readme = DocumentText(QStringLiteral("readme.txt"));
        const Command test{QStringLiteral("テストモード切り替え"), QStringLiteral("Ctrl+T")};
        QVERIFY(MissingFrom(readme, {test}).isEmpty());
        QString without = readme;
        without.remove(test.text);
        QCOMPARE(MissingFrom(without, {test}), QStringList{test.text});
        without.remove(QRegularExpression(QStringLiteral("Ctrl\\+T\\b")));
        QCOMPARE(MissingFrom(without, {test}), (QStringList{test.text, test.key}));
    }
};

QTEST_MAIN(TestDocuments)
#include "test_documents.moc"
