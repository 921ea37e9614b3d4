/*
 * Carries a net fragment through the system clipboard as encoded text under its own MIME type;
 * both ways of reading it go through FragmentTextOnClipboard.
 */
#include "editor/NetClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kaldo {
namespace {

const QString kMimeType = QString::fromLatin1(kFragmentMimeType.data(), qsizetype(kFragmentMimeType.size()));

}  // namespace

void PutFragmentOnClipboard(const NetFragment& fragment) {
  auto* data = new QMimeData;
  data->setData(kMimeType, QByteArray::fromStdString(EncodeFragment(fragment)));
  // The clipboard takes ownership of the data, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
}

std::string FragmentTextOnClipboard() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr || !data->hasFormat(kMimeType)) return "";
  return data->data(kMimeType).toStdString();
}

std::optional<NetFragment> FragmentOnClipboard(std::string& error) {
  // Cleared first, so that a message left from an earlier call is not taken for this one's.
  error.clear();
  const std::string text = FragmentTextOnClipboard();
  if (text.empty()) return std::nullopt;
  return DecodeFragment(text, error);
}

}  // namespace kaldo
