// The signalling service, its channel and the student's messages.

#include "cagoraaudience.h"

#include "agorartm.h"
#include "crtmcallback.h"
#include "engineloader.h"
#include "rtmlogtexts.h"
#include "textbuffer.h"

#include <glog/logging.h>

namespace {

using namespace agora::rtm;

// These two apply to the signalling log alone; the engine's log has constants of its own in the
// class.
constexpr int kRtmLogFileSizeKb = 2048;
constexpr int kRtmLogFilter = 15;

// A message made by the service, released when it goes out of scope.
struct MessageHandle {
    IMessage *message;
    explicit MessageHandle(IMessage *m) : message(m) {}
    ~MessageHandle()
    {
        // The service may fail to make a message, so the handle can hold null; users test the
        // member before they use it.
        if (message)
            message->release();
    }
    // A copy would release the same message a second time.
    MessageHandle(const MessageHandle &) = delete;
    MessageHandle &operator=(const MessageHandle &) = delete;
};

} // namespace

int CAgoraAudience::rtmInit()
{
    {
        std::lock_guard<std::mutex> lock(m_rtmMutex);
        if (m_rtmService && m_rtmServiceReady) {
            LOG(INFO) << " RTM 实例已初始化，沿用当前实例";
            return 0;
        }
    }
    // Called after the lock's scope has closed: releaseSignalling takes the same mutex, which is
    // not recursive. It clears away a service whose initialisation failed earlier.
    releaseSignalling();

    IRtmService *service = engineloader::agoraEntries().createRtmService();
    if (!service) {
        LOG(ERROR) << " RTM 初始化实例失败";
        return 1;
    }
    {
        // Stored before it is initialised, so that a service that fails below is still found and
        // released by the next rtmInit or by rtmRelease.
        std::lock_guard<std::mutex> lock(m_rtmMutex);
        m_rtmService = service;
    }
    int result = service->initialize(m_appId.c_str(), m_rtmHandler.get());
    if (result != 0) {
        LOG(ERROR) << " RTM 初始化失败，错误代码：" << result;
        return result;
    }
    {
        std::lock_guard<std::mutex> lock(m_rtmMutex);
        // Ready is set before the log settings. If one of those is refused, its code is returned
        // but the service stays, and the next rtmInit keeps it and answers 0.
        m_rtmServiceReady = true;
    }
    // The parts are joined without a separator, so the folder has to end in one.
    const std::string logFile = m_vendorLogDir + "rtm-" + m_startStamp + ".log";
    result = service->setLogFile(logFile.c_str());
    if (result != 0) {
        LOG(ERROR) << " RTM 日志路径设置失败，错误代码：" << result << " 路径：" << logFile;
        return result;
    }
    LOG(INFO) << " RTM 设置日志路径成功，路径：" << logFile;
    result = service->setLogFileSize(kRtmLogFileSizeKb);
    if (result != 0) {
        LOG(ERROR) << " RTM 设置日志文件大小失败，错误代码：" << result;
        return result;
    }
    result = service->setLogFilter(kRtmLogFilter);
    if (result != 0) {
        LOG(ERROR) << " RTM 设置日志输出等级失败，错误代码：" << result;
        return result;
    }
    return 0;
}

void CAgoraAudience::releaseSignalling()
{
    std::vector<IChannel *> channels;
    IRtmService *service = nullptr;
    {
        // Everything is taken out under one lock, so other threads find no service and no channel
        // from then on. A second call finds nothing left and does nothing.
        std::lock_guard<std::mutex> lock(m_rtmMutex);
        channels.swap(m_retiredChannels);
        if (m_rtmChannel)
            channels.push_back(m_rtmChannel);
        m_rtmChannel = nullptr;
        m_rtmChannelLeft = false;
        std::swap(service, m_rtmService);
        m_rtmServiceReady = false;
    }
    // Outside the lock: a release waits for a running event, whose handler may
    // be waiting for the lock.
    for (IChannel *channel : channels)
        channel->release();
    if (service)
        service->release(false);
}

void CAgoraAudience::rtmRelease()
{
    releaseSignalling();
}

int CAgoraAudience::rtmLogin(const char *token, const char *userId)
{
    IRtmService *service;
    {
        std::lock_guard<std::mutex> lock(m_rtmMutex);
        service = m_rtmService;
    }
    if (!service) {
        LOG(ERROR) << " RTM 对象未创建或创建失败";
        return kNoSignalling;
    }
    const int result = service->login(token, userId);
    // A code without a text gives null and is not logged; the caller still gets it.
    if (const char *text = rtmLoginResultText(result)) {
        if (result == 0)
            LOG(INFO) << text;
        else
            LOG(ERROR) << text;
    }
    return result;
}

int CAgoraAudience::rtmLogout()
{
    IRtmService *service;
    {
        std::lock_guard<std::mutex> lock(m_rtmMutex);
        service = m_rtmService;
    }
    if (!service) {
        // Logging out without a service is no failure: the answer is 0, as after a real logout,
        // whose own result is not looked at.
        LOG(INFO) << " RTM 登录未成功却调用了退出";
        return 0;
    }
    service->logout();
    LOG(INFO) << " RTM 登出接口调用成功";
    return 0;
}

int CAgoraAudience::rtmJoinChannel(const char *channelId)
{
    IChannel *replaced = nullptr;
    int result;
    {
        // Held from the creation to the join, so rtmSendMessage on another thread sees either the
        // old channel or the new one. If the creation fails, the old channel stays current.
        std::lock_guard<std::mutex> lock(m_rtmMutex);
        if (!m_rtmService) {
            LOG(ERROR) << " RTM 对象未创建或创建失败";
            return kNoSignalling;
        }
        IChannel *channel = m_rtmService->createChannel(channelId, m_rtmHandler.get());
        if (!channel) {
            LOG(ERROR) << " RTM 创建频道失败";
            return kNoSignalling;
        }
        // On a first join both pointers are null and nothing is released. After an accepted leave
        // the old channel goes to the retired list; after a join without a leave, or a refused
        // one, it is released below, once the lock is free.
        if (m_rtmChannel && m_rtmChannelLeft)
            m_retiredChannels.push_back(m_rtmChannel);
        else
            replaced = m_rtmChannel;
        // The new channel becomes current even if its join is refused; the next join then replaces
        // and releases it.
        m_rtmChannel = channel;
        m_rtmChannelLeft = false;
        result = channel->join();
        if (result != 0)
            LOG(ERROR) << " RTM 加入频道失败，错误代码：" << result;
        else
            LOG(INFO) << " RTM 加入频道接口调用成功";
    }
    if (replaced)
        replaced->release();
    return result;
}

int CAgoraAudience::rtmLeaveChannel()
{
    std::lock_guard<std::mutex> lock(m_rtmMutex);
    if (!m_rtmChannel) {
        LOG(INFO) << " RTM 频道未创建";
        return kNoSignalling;
    }
    // The channel stays current after leaving; only the flag records the leave, and rtmJoinChannel
    // reads it to decide the channel's fate.
    const int result = m_rtmChannel->leave();
    if (result != 0)
        LOG(ERROR) << " RTM 离开频道接口调用失败，错误代码：" << result;
    else
        m_rtmChannelLeft = true;
    return result;
}

int CAgoraAudience::rtmGetMembers()
{
    std::lock_guard<std::mutex> lock(m_rtmMutex);
    if (!m_rtmChannel)
        return kNoSignalling;
    return m_rtmChannel->getMembers();
}

int CAgoraAudience::rtmSendMessage(const char *text)
{
    std::lock_guard<std::mutex> lock(m_rtmMutex);
    if (!m_rtmService || !m_rtmChannel)
        return kNoSignalling;
    // Declared after the lock, so the message is released before the mutex is unlocked.
    MessageHandle message(m_rtmService->createMessage());
    if (!message.message)
        return kNoSignalling;
    message.message->setText(orEmpty(text));
    const int result = m_rtmChannel->sendMessage(message.message);
    if (result != 0)
        LOG(ERROR) << " RTM 发送广播消息失败，错误代码：" << result << " 消息内容：" << orEmpty(text);
    else
        LOG(INFO) << " RTM 发送广播消息成功，消息内容：" << orEmpty(text);
    return result;
}

int CAgoraAudience::rtmSendMessageToPeer(long long &messageId, const char *peerId, const char *text, int commandId)
{
    // The service is released only on the owner's thread, and a release waits for
    // a running event; so it stays valid here without the lock, which a handler
    // sending again from a send result (delivered before this call returns) needs.
    IRtmService *service;
    {
        std::lock_guard<std::mutex> lock(m_rtmMutex);
        service = m_rtmService;
    }
    MessageHandle message(service ? service->createMessage() : nullptr);
    if (!message.message) {
        // A missing service and a failed creation end alike: no message exists, so the refusal is
        // raised with id 0 and messageId keeps the caller's value.
        m_rtmHandler->sendRefused(0, commandId);
        return kNoSignalling;
    }
    messageId = message.message->getMessageId();
    message.message->setText(orEmpty(text));
    // Filed before the send: the result may arrive before the send returns.
    if (commandId != 0)
        m_rtmHandler->file(messageId, commandId);
    SendMessageOptions options;
    options.enableOfflineMessaging = false;
    options.enableHistoricalMessaging = false;
    const int result = service->sendMessageToPeer(peerId, message.message, options);
    if (result != 0) {
        LOG(ERROR) << " RTM 发送P2P消息失败，错误代码：" << result << " 消息内容：" << orEmpty(text);
        // With id 9001 and command 7, file(9001, 7) came before the send, and a refusal now calls
        // sendRefused(9001, 7). Command 0 was not filed, but its refusal is passed on too.
        m_rtmHandler->sendRefused(messageId, commandId);
    } else {
        LOG(INFO) << " RTM 发送P2P消息成功，消息内容：" << orEmpty(text);
    }
    return result;
}

void CAgoraAudience::setSenderCheck(SignalSenderCheck *check)
{
    m_rtmHandler->setSenderCheck(check);
}
