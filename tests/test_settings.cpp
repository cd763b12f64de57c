/*
 * Exercises reading and writing of settings by comparing what the store's functions return with
 * what a separate QSettings finds in the INI file. Qt Test runs init before and cleanup after each
 * test function, and again for each data row, so a test works in its own TestWorld and leaves no
 * settings to the next. A function ending in _data fills a table, and the function of the same
 * name without that ending then runs once per row.
 */
#include "platform/settings_store.h"
#include "test_world.h"

#include <QSettings>
#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
  private:
    QString ConfigFile() const {
        return m_world->Path(QStringLiteral("config/kestova/Talvane.conf"));
    }
    // What is stored, read past the store so that the test sees the file itself.
    QVariant Stored(const QString& name) const {
        // A missing key gives an invalid QVariant, while an empty stored text gives a valid one.
        return QSettings(ConfigFile(), QSettings::IniFormat).value(name);
    }
    void Store(const QString& name, const QVariant& value) {
        // The destructor of raw flushes the change, so the value is in the file when this helper
        // returns.
        QSettings raw(ConfigFile(), QSettings::IniFormat);
        raw.setValue(name, value);
    }
    // ConfigFile and the helpers built on it dereference this pointer, so they work only between
    // init and cleanup.
    std::unique_ptr<TestWorld> m_world;

  private slots:
    void init() { m_world = std::make_unique<TestWorld>(); }
    void cleanup() { m_world.reset(); }

    void missingValueIsStoredWithTheDefault() {
        // With no file yet, the values read below can only be defaults.
        QVERIFY(!QFileInfo::exists(ConfigFile()));
        QCOMPARE(ReadSetting(Setting::kRepType), 1);
        QCOMPARE(ReadSetting(Setting::kDictationFont), QStringLiteral("Comic Sans MS"));
        QCOMPARE(ReadSetting(Setting::kLastPath), QString());
        QCOMPARE(Stored(QStringLiteral("reptype")).toString(), QStringLiteral("1"));
        QCOMPARE(Stored(QStringLiteral("dectfont")).toString(), QStringLiteral("Comic Sans MS"));
        // Comparing with an empty string would prove nothing here, since toString on a missing key
        // is empty too.
        QVERIFY(Stored(QStringLiteral("lastpath")).isValid());
        // A stored value wins over the caller's default.
        WriteSetting(Setting::kRepType, 2);
        QCOMPARE(ReadSetting(Setting::kRepType), 2);
    }

    void numbersReadBack_data() {
        // Each row must stream its values in the order and with the types of these columns.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("replacedByDefault");
        QTest::newRow("plain") << QVariant(QStringLiteral("42")) << QStringLiteral("42") << false;
        QTest::newRow("negative") << QVariant(QStringLiteral("-7")) << QStringLiteral("-7")
                                  << false;
        // 4294967295 is 2^32 - 1, the same 32 bits as -1. The read gives -1, yet the file keeps
        // the text it had.
        QTest::newRow("unsigned all ones")
            << QVariant(QStringLiteral("4294967295")) << QStringLiteral("-1") << false;
        QTest::newRow("2^31 wraps")
            << QVariant(QStringLiteral("2147483648")) << QStringLiteral("-2147483648") << false;
        QTest::newRow("text") << QVariant(QStringLiteral("abc")) << QStringLiteral("5") << true;
        QTest::newRow("number with tail")
            << QVariant(QStringLiteral("12x")) << QStringLiteral("5") << true;
        // Too large even for an unsigned 32-bit number, so the default replaces it instead of a
        // wrapped value.
        QTest::newRow("beyond 32 bits")
            << QVariant(QStringLiteral("99999999999")) << QStringLiteral("5") << true;
        QTest::newRow("empty") << QVariant(QString()) << QStringLiteral("5") << true;
    }
    void numbersReadBack() {
        QFETCH(QVariant, stored);
        QFETCH(QString, read);
        QFETCH(bool, replacedByDefault);
        Store(QStringLiteral("n"), stored);
        // The read must come before the look at the file, because it is the read that puts the
        // default in place of an unusable value.
        QCOMPARE(ReadSetting(QStringLiteral("5"), SettingKind::Number, QStringLiteral("n")), read);
        QCOMPARE(Stored(QStringLiteral("n")).toString(),
                 replacedByDefault ? QStringLiteral("5") : stored.toString());
    }

    void textLimitIs511Characters() {
        // Each of these characters takes three bytes in UTF-8, so 511 of them are 1533 bytes: the
        // limit counts characters, not bytes.
        const QString longest(511, u'あ');
        WriteSetting(longest, SettingKind::Text, QStringLiteral("t"));
        QCOMPARE(ReadSetting(QStringLiteral("d"), SettingKind::Text, QStringLiteral("t")), longest);
        WriteSetting(longest + u'x', SettingKind::Text, QStringLiteral("t"));
        // At 512 characters neither a shortened text nor the earlier 511 characters come back, but
        // the default, which is then also what the file holds.
        QCOMPARE(ReadSetting(QStringLiteral("d"), SettingKind::Text, QStringLiteral("t")),
                 QStringLiteral("d"));
        QCOMPARE(Stored(QStringLiteral("t")).toString(), QStringLiteral("d"));
    }

    void textsSurviveCharactersTheIniFormatTreatsSpecially() {
        const QString path = QStringLiteral("/home/学習者/a,b;c=d \"e\" [f]\\g @Variant(");
        WriteSetting(Setting::kLastPath, path);
        QCOMPARE(ReadSetting(Setting::kLastPath), path);
    }

    void writingANumberFromText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stored");
        QTest::newRow("decimal") << QStringLiteral("160") << 160;
        QTest::newRow("not a number") << QStringLiteral("abc") << 0;
        // Writing is more lenient than reading: 12abc is written as 12, whereas 12x found in the
        // file is rejected by a read.
        QTest::newRow("leading digits") << QStringLiteral("12abc") << 12;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("colour as unsigned") << QStringLiteral("4294967295") << -1;
    }
    void writingANumberFromText() {
        QFETCH(QString, text);
        QFETCH(int, stored);
        WriteSetting(text, SettingKind::Number, QStringLiteral("n"));
        // The default 9 is no row's expected result, so a fall back to it would fail the
        // comparison.
        QCOMPARE(ReadSetting(QStringLiteral("9"), SettingKind::Number, QStringLiteral("n")),
                 QString::number(stored));
    }

    void deleteWorkspaceStateRemovesOnlyTheLayout() {
        Store(QStringLiteral("Workspace/MainFrame/state"), QByteArray("layout"));
        // A deeper key than the one above, so the removal has to reach nested groups.
        Store(QStringLiteral("Workspace/Pane/Sub/x"), 1);
        WriteSetting(Setting::kLooks, 117);
        DeleteWorkspaceState();
        QSettings raw(ConfigFile(), QSettings::IniFormat);
        QVERIFY(!raw.childGroups().contains(QStringLiteral("Workspace")));
        QCOMPARE(ReadSetting(Setting::kLooks), 117);
        DeleteWorkspaceState(); // nothing left to delete is no error
    }

    // A configuration folder that cannot be made, as a file stands at its
    // place (root cannot make it either): the learner is told once a run,
    // not at every write.
    void aFailedWriteIsToldOnce() {
        // This write succeeds and creates the file and folder that the next steps remove.
        WriteSetting(Setting::kRepType, 0);
        QVERIFY(m_world->TakeMessages().isEmpty());
        QVERIFY(QFile::remove(ConfigFile()));
        QVERIFY(QDir(m_world->Path(QStringLiteral("config/kestova"))).removeRecursively());
        WriteBytes(m_world->Path(QStringLiteral("config/kestova")), "x");

        WriteSetting(Setting::kRepType, 2);
        WriteSetting(Setting::kLastPath, QStringLiteral("/media"));
        // The default is still returned although storing it fails.
        QCOMPARE(ReadSetting(Setting::kSkip), 3); // stores its default
        WriteWorkspaceState(QStringLiteral("MainFrame"), QByteArray("layout"));
        const QList<MessageRequest> shown = m_world->TakeMessages();
        // Four failed attempts, one of them made by a read, yield a single message.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("err"));
        QCOMPARE(shown[0].text,
                 QStringLiteral("設定ファイル書き込み失敗\n\n[%1]").arg(ConfigFile()));
    }

    void nothingIsCached() {
        WriteSetting(Setting::kSkip, 3);
        // The text 10 differs from the 3 just written, so a remembered value would show.
        Store(QStringLiteral("skip"), QStringLiteral("10")); // changed outside the program
        QCOMPARE(ReadSetting(Setting::kSkip), 10);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
