#pragma once
// The handlers of the endpoint table, by concern. Each answers one endpoint in
// the envelope the client's parser of that endpoint reads.

#include "endpoint.h"

namespace localservice {
namespace handlers {

// Accounts and the client's start (accounthandlers.cpp).
ServiceReply login(ServiceContext &, const ServiceRequest &);
ServiceReply logout(ServiceContext &, const ServiceRequest &);
ServiceReply loginStatus(ServiceContext &, const ServiceRequest &);
ServiceReply checkCode(ServiceContext &, const ServiceRequest &);
ServiceReply version(ServiceContext &, const ServiceRequest &);
ServiceReply userInfo(ServiceContext &, const ServiceRequest &);
ServiceReply userInfo2(ServiceContext &, const ServiceRequest &);

// The live class (livehandlers.cpp).
ServiceReply enterLive(ServiceContext &, const ServiceRequest &);
ServiceReply leaveLive(ServiceContext &, const ServiceRequest &);
ServiceReply roomStatus(ServiceContext &, const ServiceRequest &);
ServiceReply classStatus(ServiceContext &, const ServiceRequest &);
ServiceReply roomOfLesson(ServiceContext &, const ServiceRequest &);
ServiceReply signIn(ServiceContext &, const ServiceRequest &);
ServiceReply answer(ServiceContext &, const ServiceRequest &);
ServiceReply drawRedEnvelope(ServiceContext &, const ServiceRequest &);
ServiceReply handUp(ServiceContext &, const ServiceRequest &);
ServiceReply microphone(ServiceContext &, const ServiceRequest &);
ServiceReply canAssessment(ServiceContext &, const ServiceRequest &);
ServiceReply curriculumAssessment(ServiceContext &, const ServiceRequest &);

// Study reporting and credits (reporthandlers.cpp).
ServiceReply dataPoint(ServiceContext &, const ServiceRequest &);
ServiceReply reportToken(ServiceContext &, const ServiceRequest &);
ServiceReply liveProgress(ServiceContext &, const ServiceRequest &);
ServiceReply playbackProgress(ServiceContext &, const ServiceRequest &);
ServiceReply finishLessonCredit(ServiceContext &, const ServiceRequest &);
ServiceReply reportData(ServiceContext &, const ServiceRequest &);
ServiceReply loginCreditPoint(ServiceContext &, const ServiceRequest &);

// Recorded lessons' marks, chat and barrage (playbackhandlers.cpp).
ServiceReply playbackMarks(ServiceContext &, const ServiceRequest &);
ServiceReply playbackMarkList(ServiceContext &, const ServiceRequest &);
ServiceReply recordedChat(ServiceContext &, const ServiceRequest &);
ServiceReply playbackBarrage(ServiceContext &, const ServiceRequest &);

// Recorded lessons and uploads (filehandlers.cpp).
ServiceReply recordInfo(ServiceContext &, const ServiceRequest &);
ServiceReply screenshotTags(ServiceContext &, const ServiceRequest &);
ServiceReply screenshotLocations(ServiceContext &, const ServiceRequest &);
ServiceReply addScreenshot(ServiceContext &, const ServiceRequest &);
ServiceReply uploadFile(ServiceContext &, const ServiceRequest &);
ServiceReply uploadLog(ServiceContext &, const ServiceRequest &);
ServiceReply crashReport(ServiceContext &, const ServiceRequest &);
ServiceReply analytics(ServiceContext &, const ServiceRequest &);

// Skins (skinhandlers.cpp).
ServiceReply themeList(ServiceContext &, const ServiceRequest &);
ServiceReply userTheme(ServiceContext &, const ServiceRequest &);
ServiceReply setUserTheme(ServiceContext &, const ServiceRequest &);

// The service's own pages (pagehandlers.cpp).
ServiceReply demoAccounts(ServiceContext &, const ServiceRequest &);
ServiceReply courses(ServiceContext &, const ServiceRequest &);
ServiceReply chatPoll(ServiceContext &, const ServiceRequest &);
ServiceReply chatSend(ServiceContext &, const ServiceRequest &);

// The teacher console (consolehandlers.cpp).
ServiceReply consoleState(ServiceContext &, const ServiceRequest &);
ServiceReply consoleAction(ServiceContext &, const ServiceRequest &);
ServiceReply consoleVersion(ServiceContext &, const ServiceRequest &);

} // namespace handlers

// The whole table, one line per endpoint (endpointtable.cpp).
const QList<Endpoint> &serviceEndpoints();

} // namespace localservice
