#pragma once

#include "tools/demo-server/DemoActions.h"

// The demo server's questionnaire and feedback: a fixed questionnaire, a
// list of answered feedback with threads, and the writes (feedback, replies,
// votes, collecting) accepted without being kept.
namespace demo {

peer::AppReply questionnaire(Context& c, const peer::AppRequest& r);
peer::AppReply adviceList(Context& c, const peer::AppRequest& r);
peer::AppReply adviceThread(Context& c, const peer::AppRequest& r);
peer::AppReply adviceReplies(Context& c, const peer::AppRequest& r);
peer::AppReply myAdvice(Context& c, const peer::AppRequest& r);
peer::AppReply collectedAdvice(Context& c, const peer::AppRequest& r);
peer::AppReply topAdvice(Context& c, const peer::AppRequest& r);

}  // namespace demo
