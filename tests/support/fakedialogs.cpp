#include "fakedialogs.h"

namespace {

QString kindName(FakeDialogs::Kind kind)
{
    switch (kind) {
    case FakeDialogs::Kind::SaveFile:
        return QStringLiteral("save dialog");
    case FakeDialogs::Kind::OpenFile:
        return QStringLiteral("open dialog");
    case FakeDialogs::Kind::SaveChanges:
        return QStringLiteral("save-changes alert");
    case FakeDialogs::Kind::Choice:
        return QStringLiteral("question");
    case FakeDialogs::Kind::Message:
        return QStringLiteral("message");
    }
    // Reached only for a value outside the enumerators; it gives an empty name instead of running
    // off the end.
    return {};
}

} // namespace

void FakeDialogs::expectSaveFile(const QString &answer, std::function<void()> whileShown)
{
    m_script.append({Kind::SaveFile, answer, SaveChoice::Cancelled, {}, std::move(whileShown)});
}

void FakeDialogs::expectOpenFile(const QString &answer, std::function<void()> whileShown)
{
    m_script.append({Kind::OpenFile, answer, SaveChoice::Cancelled, {}, std::move(whileShown)});
}

void FakeDialogs::expectSaveChanges(SaveChoice answer, std::function<void()> whileShown)
{
    m_script.append({Kind::SaveChanges, {}, answer, {}, std::move(whileShown)});
}

void FakeDialogs::expectMessage(const QString &mustContain)
{
    m_script.append({Kind::Message, {}, SaveChoice::Cancelled, mustContain, {}});
}

void FakeDialogs::expectChoice(int answer, const QString &mustContain)
{
    // The brace list fills the members up to whileShown in declaration order; answer is the last
    // member, so it is set afterwards, replacing its default of -1.
    Expectation e {Kind::Choice, {}, SaveChoice::Cancelled, mustContain, {}};
    e.answer = answer;
    m_script.append(e);
}

QString FakeDialogs::problems() const
{
    QStringList all = m_problems;
    for (const Expectation &left : m_script)
        all << QStringLiteral("expected %1 never came").arg(kindName(left.kind));
    return all.join(QLatin1String("; "));
}

void FakeDialogs::reset()
{
    m_script.clear();
    m_problems.clear();
    suggestedNames.clear();
    startFolders.clear();
    filters.clear();
    messages.clear();
}

FakeDialogs::Expectation *FakeDialogs::next(Kind kind, const QString &what)
{
    // Only the front entry may match: a dialog of another kind is reported, and the expected one
    // stays queued.
    if (m_script.isEmpty() || m_script.first().kind != kind) {
        m_problems << QStringLiteral("unexpected %1: %2").arg(kindName(kind), what);
        return nullptr;
    }
    return &m_script.first();
}

QString FakeDialogs::askSaveFile(const QString &suggestedName, const QList<FileType> &types,
                                 const QString &startFolder)
{
    // Recorded before the check, so an unexpected save dialog still shows what the program
    // suggested.
    suggestedNames << suggestedName;
    startFolders << startFolder;
    filters << types;
    Expectation *e = next(Kind::SaveFile, suggestedName);
    if (!e)
        return {};
    // The entry is taken off the queue before whileShown runs, so a dialog opened from inside
    // whileShown is matched against the following entry.
    const Expectation taken = m_script.takeFirst();
    if (taken.whileShown)
        taken.whileShown();
    return taken.path;
}

QString FakeDialogs::askOpenFile(const QList<FileType> &types)
{
    filters << types;
    if (!next(Kind::OpenFile, {}))
        return {};
    const Expectation taken = m_script.takeFirst();
    if (taken.whileShown)
        taken.whileShown();
    return taken.path;
}

Dialogs::SaveChoice FakeDialogs::askSaveChanges()
{
    if (!next(Kind::SaveChanges, {}))
        return SaveChoice::Cancelled;
    const Expectation taken = m_script.takeFirst();
    if (taken.whileShown)
        taken.whileShown();
    return taken.choice;
}

int FakeDialogs::askChoice(const QString &text, const QString &detail, const QStringList &buttons)
{
    // The newline is always added here, even for an empty detail, unlike in showMessage.
    const QString shown = text + QLatin1Char('\n') + detail;
    messages << shown;
    Expectation *e = next(Kind::Choice, shown);
    if (!e)
        return -1;
    const Expectation taken = m_script.takeFirst();
    if (!shown.contains(taken.mustContain))
        m_problems << QStringLiteral("question \"%1\" lacks \"%2\"").arg(shown, taken.mustContain);
    // Both mismatches are only recorded; the scripted answer is still returned, so the test goes
    // on and fails later in problems().
    if (taken.answer >= buttons.size())
        m_problems
            << QStringLiteral("question \"%1\" has no button %2").arg(shown).arg(taken.answer);
    return taken.answer;
}

void FakeDialogs::showMessage(const QString &text, const QString &detail)
{
    const QString shown = detail.isEmpty() ? text : text + QLatin1Char('\n') + detail;
    messages << shown;
    Expectation *e = next(Kind::Message, shown);
    if (!e)
        return;
    if (!shown.contains(e->mustContain))
        m_problems << QStringLiteral("message \"%1\" lacks \"%2\"").arg(shown, e->mustContain);
    m_script.removeFirst();
}
