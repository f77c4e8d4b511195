// Every public class of the framework can be included by its own name.
#include <gtest/gtest.h>

#include <type_traits>

#include "framework/Request/AQTaskListener.h"
#include "framework/Request/IQReqManager.h"
#include "framework/Request/IQReqTaskListener.h"
#include "framework/Request/IQRequester.h"
#include "framework/Request/IQSerializeFactory.h"
#include "framework/Request/IQTaskListener.h"
#include "framework/Request/QArgsBuilder.h"
#include "framework/Request/QFileData.h"
#include "framework/Request/QHttpPostRequester.h"
#include "framework/Request/QReqContext.h"
#include "framework/Request/QReqData.h"
#include "framework/Request/QReqResultContext.h"
#include "framework/Request/QRespData.h"
#include "framework/Request/QUISecurityReqTaskListener.h"
#include "framework/base/QBaseValueCastException.h"
#include "framework/base/QFile.h"
#include "framework/base/QParamKey.h"
#include "framework/base/QStringUtil.h"
#include "framework/base/QTimeUtil.h"
#include "framework/base/QUUIDUtil.h"
#include "framework/db/AQDBOperator.h"
#include "framework/db/IQDBProcessor.h"
#include "framework/db/IQDBQueryReader.h"
#include "framework/db/QDBSingleQueryReader.h"
#include "framework/db/QSQLiteCursor.h"
#include "framework/db/QSQLiteException.h"
#include "framework/download/IQDownloadListener.h"
#include "framework/download/IQImageLoaderListener.h"
#include "framework/download/QDownloadDB.h"
#include "framework/download/QDownloadListener.h"
#include "framework/download/QImageLoader.h"
#include "framework/download/QImageLoaderListener.h"
#include "framework/model/AQField.h"
#include "framework/model/AQSerializer.h"
#include "framework/model/IQField.h"
#include "framework/model/IQFieldGetter.h"
#include "framework/model/IQFieldSetter.h"
#include "framework/model/QArrayModel.h"
#include "framework/model/QBaseArrayModel.h"
#include "framework/model/QBaseObjectModel.h"
#include "framework/model/QFieldGetter.h"
#include "framework/model/QFieldSelectionItem.h"
#include "framework/model/QJSONSerializeFactory.h"
#include "framework/model/QJSONSyntaxError.h"
#include "framework/model/QModelAccessException.h"
#include "framework/model/QModelExtensions.h"
#include "framework/model/QToStringSerializer.h"
#include "framework/prefs/QPropertyListEditor.h"
#include "framework/runloop/QRunLoopAction.h"
#include "framework/runloop/QRunLoopPool.h"
#include "framework/runloop/QRunLoopPoolRunnable.h"
#include "framework/runloop/QRunnable.h"

namespace {

// One assertion stands here for each framework header included above, sorted by class name instead
// of by folder. They are evaluated while compiling, so a class that is renamed or gone stops the
// build of the test program instead of failing a single test. A new header needs both its include
// and its line here.
static_assert(std::is_class_v<AQDBOperator>);
// The names are written without a qualifier from inside the unnamed namespace, so each class has
// to be reachable from the global namespace. Moving one into a namespace of its own breaks its
// line.
static_assert(std::is_class_v<AQField>);
static_assert(std::is_class_v<AQSerializer>);
static_assert(std::is_class_v<AQTaskListener>);
// The check creates no object, so an abstract class or one without a default constructor can be
// listed in the same way.
static_assert(std::is_class_v<IQDBProcessor>);
static_assert(std::is_class_v<IQDBQueryReader>);
static_assert(std::is_class_v<IQDownloadListener>);
static_assert(std::is_class_v<IQField>);
static_assert(std::is_class_v<IQFieldGetter>);
static_assert(std::is_class_v<IQFieldSetter>);
static_assert(std::is_class_v<IQImageLoaderListener>);
static_assert(std::is_class_v<IQReqManager>);
static_assert(std::is_class_v<IQReqTaskListener>);
static_assert(std::is_class_v<IQRequester>);
static_assert(std::is_class_v<IQSerializeFactory>);
static_assert(std::is_class_v<IQTaskListener>);
static_assert(std::is_class_v<QArgsBuilder>);
// An alias counts as the type it names, so a header that only supplies a typedef or using
// declaration passes too. An enum or a union would not.
static_assert(std::is_class_v<QArrayModel>);
static_assert(std::is_class_v<QBaseArrayModel>);
static_assert(std::is_class_v<QBaseObjectModel>);
static_assert(std::is_class_v<QBaseValueCastException>);
// A template name alone is not a type, so one specialization stands for the template; int is
// merely an argument.
static_assert(std::is_class_v<QDBSingleQueryReader<int>>);
static_assert(std::is_class_v<QDownloadDB>);
static_assert(std::is_class_v<QDownloadListener>);
static_assert(std::is_class_v<QFieldGetter>);
static_assert(std::is_class_v<QFieldSelectionItem>);
static_assert(std::is_class_v<QFile>);
static_assert(std::is_class_v<QFileData>);
static_assert(std::is_class_v<QHttpPostRequester>);
static_assert(std::is_class_v<QImageLoader>);
static_assert(std::is_class_v<QImageLoaderListener>);
static_assert(std::is_class_v<QJSONSerializeFactory>);
static_assert(std::is_class_v<QJSONSyntaxError>);
static_assert(std::is_class_v<QModelAccessException>);
static_assert(std::is_class_v<QModelExtensions>);
static_assert(std::is_class_v<QParamKey>);
static_assert(std::is_class_v<QPropertyListEditor>);
// All the headers meet in one translation unit, so two of them defining the same name differently
// would also show up as a compile error.
static_assert(std::is_class_v<QReqContext>);
static_assert(std::is_class_v<QReqData>);
static_assert(std::is_class_v<QReqResultContext>);
static_assert(std::is_class_v<QRespData>);
static_assert(std::is_class_v<QRunLoopAction>);
static_assert(std::is_class_v<QRunLoopPool>);
static_assert(std::is_class_v<QRunLoopPoolRunnable>);
static_assert(std::is_class_v<QRunnable>);
static_assert(std::is_class_v<QSQLiteCursor>);
static_assert(std::is_class_v<QSQLiteException>);
static_assert(std::is_class_v<QStringUtil>);
static_assert(std::is_class_v<QTimeUtil>);
static_assert(std::is_class_v<QToStringSerializer>);
static_assert(std::is_class_v<QUISecurityReqTaskListener>);
static_assert(std::is_class_v<QUUIDUtil>);

// The assertions above need only the names, so a few calls are run as well: they need working
// definitions behind the headers.
TEST(ForwardingHeaders, AClassIncludedByItsOwnNameWorks) {
  // The hash is h * 31 + unit: 'i' is 105 and 'd' is 100, so 105 * 31 + 100 = 3355.
  // QStringHashTest gets the same class through framework/base/QUtil.h.
  EXPECT_EQ(QStringUtil::getHashCode("id"), 3355);
  // The mark of an item made from a key equals the string hash of that key, hence the same number
  // as above.
  EXPECT_EQ(QFieldSelectionItem::key("id").mark, 3355);
  // A default-constructed QReqData becomes an object without members, not an empty text or null.
  EXPECT_EQ(QJSONSerializeFactory::getInstance().serialize(QReqData()), "{}");
}

}  // namespace
