/*
 * Keeps replacements for English interface texts, one table per pack, and hands them out through
 * TextoPacote, which gives back the English text when there is none. A translator feeds the same
 * tables to Qt's own menus and dialogs once InstalaTradutorPacote has run with an application
 * object present. Loading texts does not tell the listeners: NotificaFormatosPacote has to be
 * called separately, after the new texts are in. Tables and listeners are shared by the whole
 * process, each under its own lock.
 */
#include "app/TextosPacote.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QReadWriteLock>
#include <QTranslator>

namespace {

// The packs are shared by every application object of the process, whatever its thread: the
// texts are read under a read lock, replaced under a write lock; the listeners have a mutex.
QReadWriteLock TravaTextos;
// A TPacote value is the index itself, so a further pack needs a larger array. The key is the
// English text exactly as written, with its case, outer blanks and "&".
QHash<QString, QString> lstTextos[2];
QMutex TravaOuvintes;
QMap<int, std::function<void()>> lstOuvintes;
int iProximoOuvinte = 1;

// Qt's own texts, by translation context, and the pack row (or the text) that replaces them.
struct TTextoQt
{
  // Context and source form the look-up key and must equal byte for byte what Qt passes to
  // translate(); otherwise the row is not found and Qt's own text stays.
  const char* sContexto;
  const char* sFonte;
  TPacote Pacote;
  // When this is set, sProprio is not read; when it is null, sProprio supplies the text and Pacote
  // has no effect.
  const char* sChave;   // the pack's English text
  const char* sProprio; // the Portuguese text where the packs have no row
  // Qt shows the text where no mnemonic is drawn (a list item): the pack's "&" is left out.
  bool bSemAtalho = false;
};

// The text without its mnemonic marker ("&&" stays a plain "&").
QString SemAtalho(const QString& sTexto)
{
  // "A && &B" gives "A & B": the marker is skipped and the character after it copied without a
  // test, so the second "&" of a pair survives. A single "&" at the very end is copied.
  QString s;
  for (qsizetype i = 0; i < sTexto.size(); ++i) {
    if (sTexto[i] == u'&' && i + 1 < sTexto.size())
      ++i;
    s += sTexto[i];
  }
  return s;
}

// Matching is exact in case, so "Page setup" and "Page Setup" of the print preview each need a
// row. If two rows had the same context and source, the later one would win. The translator keeps
// pointers to these rows, so the array must outlive it.
constexpr TTextoQt aTextosQt[] = {
    // Edit menus of line and text editors.
    {"QLineEdit", "&Undo", pcGrade, nullptr, "&Desfazer"},
    {"QLineEdit", "&Redo", pcGrade, nullptr, "&Refazer"},
    {"QLineEdit", "Cu&t", pcGrade, "Cu&t", nullptr},
    {"QLineEdit", "&Copy", pcGrade, "&Copy", nullptr},
    {"QLineEdit", "&Paste", pcGrade, "&Paste", nullptr},
    {"QLineEdit", "Delete", pcGrade, "&Delete", nullptr},
    {"QLineEdit", "Select All", pcImpressao, "&Select All", nullptr},
    {"QWidgetTextControl", "&Undo", pcGrade, nullptr, "&Desfazer"},
    {"QWidgetTextControl", "&Redo", pcGrade, nullptr, "&Refazer"},
    {"QWidgetTextControl", "Cu&t", pcGrade, "Cu&t", nullptr},
    {"QWidgetTextControl", "&Copy", pcGrade, "&Copy", nullptr},
    {"QWidgetTextControl", "&Paste", pcGrade, "&Paste", nullptr},
    {"QWidgetTextControl", "Delete", pcGrade, "&Delete", nullptr},
    {"QWidgetTextControl", "Select All", pcImpressao, "&Select All", nullptr},
    // Standard buttons of dialogs and message boxes.
    {"QPlatformTheme", "OK", pcImpressao, "OK", nullptr},
    {"QPlatformTheme", "Cancel", pcImpressao, "Cancel", nullptr},
    {"QPlatformTheme", "Close", pcImpressao, "Close", nullptr},
    {"QPlatformTheme", "Apply", pcImpressao, "&Apply", nullptr},
    {"QPlatformTheme", "Help", pcImpressao, "&Help", nullptr},
    {"QPlatformTheme", "Reset", pcImpressao, "&Reset", nullptr},
    {"QPlatformTheme", "Restore Defaults", pcImpressao, "&Restore Defaults", nullptr},
    {"QPlatformTheme", "Ignore", pcImpressao, "&Ignore", nullptr},
    {"QPlatformTheme", "Save", pcImpressao, "&Save", nullptr},
    {"QPlatformTheme", "&Yes", pcImpressao, "&Yes", nullptr},
    {"QPlatformTheme", "&No", pcImpressao, "&No", nullptr},
    {"QPlatformTheme", "Yes to &All", pcImpressao, "Yes To &All", nullptr},
    {"QPlatformTheme", "N&o to All", pcImpressao, nullptr, "Nã&o para Todos"},
    {"QPlatformTheme", "Save All", pcImpressao, nullptr, "Salvar Todos"},
    {"QPlatformTheme", "Open", pcImpressao, nullptr, "Abrir"},
    {"QPlatformTheme", "Abort", pcImpressao, nullptr, "Abortar"},
    {"QPlatformTheme", "Retry", pcImpressao, nullptr, "Repetir"},
    {"QPlatformTheme", "Discard", pcImpressao, nullptr, "Descartar"},
    // Print dialog.
    {"QPrintDialog", "Print", pcImpressao, "Print", nullptr},
    {"QPrintDialog", "&Print", pcImpressao, nullptr, "&Imprimir"},
    {"QPrintDialog", "Print to File (PDF)", pcImpressao, "Print to &File", nullptr, true},
    {"QPrintDialog", "All Pages", pcImpressao, "All", nullptr},
    {"QPrintDialog", "Odd Pages", pcImpressao, "Odd", nullptr},
    {"QPrintDialog", "Even Pages", pcImpressao, "Even", nullptr},
    {"QPrintDialog", "&Options >>", pcImpressao, nullptr, "&Opções >>"},
    {"QPrintDialog", "&Options <<", pcImpressao, nullptr, "&Opções <<"},
    {"QPrintDialog", "Local file", pcImpressao, nullptr, "Arquivo local"},
    {"QPrintDialog", "Write PDF file", pcImpressao, nullptr, "Gravar arquivo PDF"},
    {"QPrintWidget", "Printer", pcImpressao, " Printer ", nullptr},
    {"QPrintWidget", "&Name:", pcImpressao, "&Name:", nullptr},
    {"QPrintWidget", "P&roperties", pcImpressao, "P&roperties...", nullptr},
    {"QPrintWidget", "Location:", pcImpressao, "Where:", nullptr},
    {"QPrintWidget", "Preview", pcImpressao, "Preview", nullptr},
    {"QPrintWidget", "Type:", pcImpressao, "Type:", nullptr},
    {"QPrintWidget", "Output &file:", pcImpressao, nullptr, "&Arquivo de saída:"},
    {"QPrintSettingsOutput", "Print range", pcImpressao, " Page range ", nullptr},
    {"QPrintSettingsOutput", "Print all", pcImpressao, "&All", nullptr},
    {"QPrintSettingsOutput", "Pages from", pcImpressao, nullptr, "Páginas de"},
    {"QPrintSettingsOutput", "to", pcImpressao, nullptr, "até"},
    {"QPrintSettingsOutput", "Pages", pcImpressao, "Pages", nullptr},
    {"QPrintSettingsOutput", "Current Page", pcImpressao, "Curr&ent Page", nullptr},
    {"QPrintSettingsOutput", "Selection", pcImpressao, "&Selection", nullptr},
    {"QPrintSettingsOutput", "Page Set:", pcImpressao, nullptr, "Conjunto de páginas:"},
    {"QPrintSettingsOutput", "Output Settings", pcImpressao, nullptr, "Configurações de saída"},
    {"QPrintSettingsOutput", "Copies", pcImpressao, " Copies ", nullptr},
    {"QPrintSettingsOutput", "Copies:", pcImpressao, "Number of &Copies:", nullptr},
    {"QPrintSettingsOutput", "Collate", pcImpressao, "Colla&te Copies", nullptr},
    {"QPrintSettingsOutput", "Reverse", pcImpressao, nullptr, "Ordem inversa"},
    {"QPrintSettingsOutput", "Options", pcImpressao, "Options", nullptr},
    {"QPrintSettingsOutput", "Color Mode", pcImpressao, nullptr, "Modo de cor"},
    {"QPrintSettingsOutput", "Color", pcImpressao, nullptr, "Colorido"},
    {"QPrintSettingsOutput", "Grayscale", pcImpressao, nullptr, "Tons de cinza"},
    {"QPrintSettingsOutput", "Double Sided Printing", pcImpressao, nullptr, "Impressão frente e verso"},
    {"QPrintSettingsOutput", "Off", pcImpressao, nullptr, "Desligada"},
    {"QPrintSettingsOutput", "Long side binding", pcImpressao, nullptr, "Virar pela borda longa"},
    {"QPrintSettingsOutput", "Short side binding", pcImpressao, nullptr, "Virar pela borda curta"},
    // Print preview.
    {"QPrintPreviewDialog", "Print Preview", pcImpressao, "Print Preview", nullptr},
    {"QPrintPreviewDialog", "Print", pcImpressao, "Print", nullptr},
    {"QPrintPreviewDialog", "Page setup", pcImpressao, "Page Setup", nullptr},
    {"QPrintPreviewDialog", "Page Setup", pcImpressao, "Page Setup", nullptr},
    {"QPrintPreviewDialog", "First page", pcImpressao, "First Page", nullptr},
    {"QPrintPreviewDialog", "Previous page", pcImpressao, "Previous Page", nullptr},
    {"QPrintPreviewDialog", "Next page", pcImpressao, "Next Page", nullptr},
    {"QPrintPreviewDialog", "Last page", pcImpressao, "Last Page", nullptr},
    {"QPrintPreviewDialog", "Fit width", pcImpressao, "Page Width", nullptr},
    {"QPrintPreviewDialog", "Fit page", pcImpressao, "Whole Page", nullptr},
    {"QPrintPreviewDialog", "Zoom in", pcImpressao, nullptr, "Ampliar"},
    {"QPrintPreviewDialog", "Zoom out", pcImpressao, nullptr, "Reduzir"},
    {"QPrintPreviewDialog", "Portrait", pcImpressao, "P&ortrait", nullptr},
    {"QPrintPreviewDialog", "Landscape", pcImpressao, "&Landscape", nullptr},
    {"QPrintPreviewDialog", "Show single page", pcImpressao, nullptr, "Uma página"},
    {"QPrintPreviewDialog", "Show facing pages", pcImpressao, "Two Pages", nullptr},
    {"QPrintPreviewDialog", "Show overview of all pages", pcImpressao, "Multiple Pages", nullptr},
    // Page setup.
    {"QPageSetupWidget", "Paper", pcImpressao, " Paper ", nullptr},
    {"QPageSetupWidget", "Page size:", pcImpressao, "Paper Size:", nullptr},
    {"QPageSetupWidget", "Width:", pcImpressao, "&Width:", nullptr},
    {"QPageSetupWidget", "Height:", pcImpressao, "H&eight:", nullptr},
    {"QPageSetupWidget", "Paper source:", pcImpressao, "Paper so&urce:", nullptr},
    {"QPageSetupWidget", "Orientation", pcImpressao, " Orientation ", nullptr},
    {"QPageSetupWidget", "Portrait", pcImpressao, "P&ortrait", nullptr},
    {"QPageSetupWidget", "Landscape", pcImpressao, "&Landscape", nullptr},
    {"QPageSetupWidget", "Reverse landscape", pcImpressao, nullptr, "Paisagem invertida"},
    {"QPageSetupWidget", "Reverse portrait", pcImpressao, nullptr, "Retrato invertido"},
    {"QPageSetupWidget", "Margins", pcImpressao, "&Margins", nullptr},
    {"QPageSetupWidget", "top margin", pcImpressao, "Top Margin", nullptr},
    {"QPageSetupWidget", "left margin", pcImpressao, "Left Margin", nullptr},
    {"QPageSetupWidget", "right margin", pcImpressao, "Right Margin", nullptr},
    {"QPageSetupWidget", "bottom margin", pcImpressao, "Bottom Margin", nullptr},
    {"QPageSetupWidget", "Page Layout", pcImpressao, nullptr, "Disposição da página"},
    {"QPageSetupWidget", "Page order:", pcImpressao, nullptr, "Ordem das páginas:"},
    {"QPageSetupWidget", "Pages per sheet:", pcImpressao, nullptr, "Páginas por folha:"},
    {"QPageSetupWidget", "Millimeters (mm)", pcImpressao, nullptr, "Milímetros (mm)"},
    {"QPageSetupWidget", "Inches (in)", pcImpressao, nullptr, "Polegadas (pol)"},
    {"QPageSetupWidget", "Points (pt)", pcImpressao, nullptr, "Pontos (pt)"},
    {"QPageSetupWidget", "Custom", pcImpressao, "Custom Size", nullptr},
};

// Answers Qt's requests for its own texts. The constructor indexes aTextosQt once, and translate()
// asks the pack anew at each call, so a replacement made later shows the next time Qt asks. The
// index does not change after construction and is read without a lock; TextoPacote locks the
// texts.
class TTradutorPacote : public QTranslator
{
public:
  TTradutorPacote()
  {
    for (const TTextoQt& Texto : aTextosQt)
      lstPvTextos.insert(Chave(Texto.sContexto, Texto.sFonte), &Texto);
  }

  // A QTranslator with no file loaded reports itself as empty, and installTranslator() would then
  // send no LanguageChange event. The texts here come from the table, so it must answer false.
  bool isEmpty() const override { return false; }

  QString translate(const char* sContexto, const char* sFonte, const char*, int) const override
  {
    const TTextoQt* pTexto = lstPvTextos.value(Chave(sContexto, sFonte));
    // A null string tells Qt that this translator has no such text; Qt then asks the next one and
    // in the end shows the source text.
    if (!pTexto)
      return {};
    // Until the pack holds a replacement, TextoPacote returns the key itself, so Qt's "Fit width"
    // shows as "Page Width".
    const QString sTexto = pTexto->sChave ? TextoPacote(pTexto->Pacote, QString::fromUtf8(pTexto->sChave))
                                          : QString::fromUtf8(pTexto->sProprio);
    return pTexto->bSemAtalho ? SemAtalho(sTexto) : sTexto;
  }

private:
  // Without the separator, context "AB" with source "C" and context "A" with source "BC" would
  // give the same key.
  static QByteArray Chave(const char* sContexto, const char* sFonte) { return QByteArray(sContexto) + '\x1f' + sFonte; }
  QHash<QByteArray, const TTextoQt*> lstPvTextos;
};

} // namespace

void SubstituiTextoPacote(TPacote Pacote, const QString& sIngles, const QString& sNovo)
{
  const QWriteLocker Trava(&TravaTextos);
  lstTextos[Pacote].insert(sIngles, sNovo);
}

void SubstituiTextosPacote(TPacote Pacote, std::span<const TLinhaPacote> lstLinhas)
{
  // The lock is taken row by row inside SubstituiTextoPacote. It is not recursive, so holding it
  // here as well would block for ever. Another thread may therefore read a mix of old and new rows
  // until the loop ends.
  for (const TLinhaPacote& Linha : lstLinhas)
    SubstituiTextoPacote(Pacote, QString::fromUtf8(Linha.sIngles), QString::fromUtf8(Linha.sPortugues));
}

QString TextoPacote(TPacote Pacote, const QString& sIngles)
{
  const QReadLocker Trava(&TravaTextos);
  return lstTextos[Pacote].value(sIngles, sIngles);
}

// The returned number is what RemoveOuvinteFormatos needs, so the caller has to keep it. fnOuvinte
// must hold a callable: calling an empty std::function throws, and the listeners after it would
// not be reached.
int RegistraOuvinteFormatos(std::function<void()> fnOuvinte)
{
  const QMutexLocker Trava(&TravaOuvintes);
  lstOuvintes.insert(iProximoOuvinte, std::move(fnOuvinte));
  return iProximoOuvinte++;
}

// A number that is not registered is ignored. A notification already running works on its own copy
// and can still call the listener, so whatever it captures must live until then.
void RemoveOuvinteFormatos(int iOuvinte)
{
  const QMutexLocker Trava(&TravaOuvintes);
  lstOuvintes.remove(iOuvinte);
}

void NotificaFormatosPacote()
{
  QMap<int, std::function<void()>> lstAtuais;
  {
    const QMutexLocker Trava(&TravaOuvintes);
    // The copy lets the calls below run without the mutex, which is not recursive: a listener that
    // registers or removes one would otherwise block on it. Such changes count from the next
    // notification on. The listeners run in the calling thread, in order of registration.
    lstAtuais = lstOuvintes;
  }
  for (const auto& fnOuvinte : lstAtuais)
    fnOuvinte();
}

void InstalaTradutorPacote()
{
  static QMutex Trava;
  // Held over both the test and the creation, so two threads calling at once cannot each install a
  // translator.
  const QMutexLocker Travado(&Trava);
  static TTradutorPacote* pTradutor = nullptr;
  // Without an application the pointer stays null, so a later call can still install the
  // translator.
  if (pTradutor || !QCoreApplication::instance())
    return;
  pTradutor = new TTradutorPacote;
  // The application becomes the owner and deletes the translator with itself. Qt wants parent and
  // child in the same thread, so the installing call has to come from the application's thread.
  pTradutor->setParent(QCoreApplication::instance());
  QCoreApplication::installTranslator(pTradutor);
}
