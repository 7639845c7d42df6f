#pragma once

// Dialog stand-ins for window tests: message dialogs are recorded and return at
// once; file dialogs answer with queued paths and record what they were asked.
#include <deque>
#include <optional>
#include <vector>

#include <QString>

#include "ui/file_dialogs.h"
#include "ui/message_dialogs.h"

namespace test_support {

enum class MessageKind { information, error, question, text };

struct RecordedMessage {
    MessageKind kind;
    QString title;
    QString text;
};

class RecordingMessageDialogs final : public ui::MessageDialogs {
  public:
    void show_information(const QString& title, const QString& text) override {
        messages.push_back({MessageKind::information, title, text});
    }
    void show_error(const QString& title, const QString& text) override {
        messages.push_back({MessageKind::error, title, text});
    }
    // Answered from `answers`, no when it is empty.
    bool ask_yes_no(const QString& title, const QString& text) override {
        messages.push_back({MessageKind::question, title, text});
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // Answered from `text_answers`, cancelled when it is empty.
    std::optional<QString> ask_text(const QString& title, const QString& label,
                                    const QString& /*initial*/) override {
        messages.push_back({MessageKind::text, title, label});
        if (text_answers.empty()) return std::nullopt;
        QString answer = text_answers.front();
        text_answers.pop_front();
        return answer;
    }

    std::vector<RecordedMessage> messages;
    std::deque<bool> answers;
    std::deque<QString> text_answers;
};

// Without a queued answer a dialog is cancelled.
class ScriptedFileDialogs final : public ui::FileDialogs {
  public:
    std::optional<QString> ask_open_file_name(const ui::OpenFileRequest& request) override {
        open_requests.push_back(request);
        return next(open_answers);
    }
    std::optional<QString> ask_save_file_name(const ui::SaveFileRequest& request) override {
        save_requests.push_back(request);
        return next(save_answers);
    }

    std::deque<std::optional<QString>> open_answers;
    std::deque<std::optional<QString>> save_answers;
    std::vector<ui::OpenFileRequest> open_requests;
    std::vector<ui::SaveFileRequest> save_requests;

  private:
    static std::optional<QString> next(std::deque<std::optional<QString>>& answers) {
        if (answers.empty()) return std::nullopt;
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace test_support
