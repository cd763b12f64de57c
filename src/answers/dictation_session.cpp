#include "answers/dictation_session.h"

#include "answers/model_answer_file.h"

void DictationSession::OnMediaOpened(const QString& modelAnswerPath) {
    m_modelAnswer = ReadModelAnswerFile(modelAnswerPath);
    if (!m_modelAnswer) m_testMode = false;
}
