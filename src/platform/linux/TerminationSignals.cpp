#include "platform/linux/TerminationSignals.h"

#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe's writing end, read by the handler; -1 while no object is installed.
std::atomic<int> writeEnd{-1};

void forward(int signal)
{
    const int saved = errno;
    const int fd = writeEnd.load();
    if (fd >= 0) {
        const auto number = static_cast<unsigned char>(signal);
        // A full pipe drops the byte: signals enough to ask for the end are waiting already.
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = saved;
}

[[noreturn]] void failed(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (writeEnd.load() >= 0) {
        throw std::logic_error("the terminate signals are handled already");
    }
    if (::pipe2(m_pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        failed("pipe2");
    }
    writeEnd.store(m_pipe[1]);

    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = &forward;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on: the program answers the signal from its event loop, not there.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handled.size(); ++i) {
        if (::sigaction(handled[i], &action, &m_previous[i]) != 0) {
            const int error = errno;
            for (std::size_t j = 0; j < i; ++j) {
                ::sigaction(handled[j], &m_previous[j], nullptr);
            }
            writeEnd.store(-1);
            ::close(m_pipe[0]);
            ::close(m_pipe[1]);
            errno = error;
            failed("sigaction");
        }
    }
}

TerminationSignals::~TerminationSignals()
{
    for (std::size_t i = 0; i < handled.size(); ++i) {
        ::sigaction(handled[i], &m_previous[i], nullptr);
    }
    writeEnd.store(-1);
    delete m_notifier;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void TerminationSignals::readPending()
{
    const QPointer<TerminationSignals> self(this);
    unsigned char numbers[16];
    for (;;) {
        const ssize_t count = ::read(m_pipe[0], numbers, sizeof numbers);
        if (count <= 0) {
            return;
        }
        for (ssize_t i = 0; i < count; ++i) {
            emit received(numbers[i]);
            // A receiver may end the object that told it.
            if (!self) {
                return;
            }
        }
    }
}
