#include "app/widgets/DialogoQt.h"

#include "app/widgets/LarguraEntradas.h"
#include "app/widgets/LocalServidor.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeView>

#include <limits>
#include <optional>

namespace {

// The file lists of the file dialogs in the program's language and formats, where Qt takes them
// from the workstation's system locale (dates) or has no Portuguese text of its own (the kind
// of a folder or of a drive).
class TModeloArquivosLocal : public QIdentityProxyModel
{
public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& Indice, int iPapel) const override
  {
    const auto* pArquivos = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (pArquivos && iPapel == Qt::DisplayRole) {
      const QModelIndex origem = mapToSource(Indice);
      if (Indice.column() == iColunaData)
        return QLocale().toString(pArquivos->lastModified(origem), QLocale::ShortFormat);
      if (Indice.column() == iColunaTipo && pArquivos->isDir(origem))
        return pArquivos->fileInfo(origem).isRoot() ? QStringLiteral("Unidade") : QStringLiteral("Pasta");
    }
    return QIdentityProxyModel::data(Indice, iPapel);
  }

private:
  static constexpr int iColunaTipo = 2;
  static constexpr int iColunaData = 3;
};

// Qt's own dialog on every platform, so that it looks and speaks the same everywhere; the date
// column and the side bar wide enough for their texts ("Computador").
void PreparaDialogoArquivos(QFileDialog& Dialogo)
{
  Dialogo.setOption(QFileDialog::DontUseNativeDialog);
  Dialogo.setProxyModel(new TModeloArquivosLocal(&Dialogo));
  const QFontMetrics fm(Dialogo.font());
  Dialogo.resize(std::max(Dialogo.width(), 100 * fm.averageCharWidth()), Dialogo.height());
  if (auto* pLista = Dialogo.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    const int iData =
        fm.horizontalAdvance(QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)), QLocale::ShortFormat)) +
        3 * fm.averageCharWidth();
    if (pLista->header()->count() > 3 && pLista->header()->sectionSize(3) < iData)
      pLista->header()->resizeSection(3, iData);
  }
  if (auto* pDivisor = Dialogo.findChild<QSplitter*>(QStringLiteral("splitter"))) {
    QList<int> lTamanhos = pDivisor->sizes();
    const int iLateral = fm.horizontalAdvance(QStringLiteral("Computador")) + 6 * fm.averageCharWidth();
    if (lTamanhos.size() == 2 && lTamanhos[0] < iLateral) {
      lTamanhos[1] = std::max(lTamanhos[1] - (iLateral - lTamanhos[0]), 0);
      lTamanhos[0] = iLateral;
      pDivisor->setSizes(lTamanhos);
    }
  }
}

// While it lives, what the user copies of a message whose text TextoQuebravel changed (a selection,
// Ctrl+C) reaches the clipboard as the message has it, without those places.
class TCopiaSemQuebras : public QObject
{
public:
  explicit TCopiaSemQuebras(const QString& sTexto)
  {
    QClipboard* pArea = QGuiApplication::clipboard();
    connect(pArea, &QClipboard::changed, this, [pArea, sTexto](QClipboard::Mode Modo) {
      const QString sCopiado = pArea->text(Modo);
      const QString sSemQuebras = QString(sCopiado).remove(cQuebra);
      if (sSemQuebras != sCopiado && sTexto.contains(sSemQuebras))
        pArea->setText(sSemQuebras, Modo);
    });
  }
};

// A dialog of the service inside its screen once shown, however long its text (pTexto): the text
// scrolls where it would take the dialog's frame past the screen's height, the dialog then placed
// again as at its show; a frame the window manager puts around it later is fitted too.
template <class TDialogo>
class TNaTela : public TDialogo
{
public:
  using TDialogo::TDialogo;
  QLabel* pTexto = nullptr;

protected:
  bool event(QEvent* pEvento) override
  {
    const bool bTratado = TDialogo::event(pEvento);
    // A message box lays itself out again (at a layout's request) with its text unwrapped when it
    // is narrower than half the screen, as the scrolled text's area may be.
    if (pEvento->type() == QEvent::LayoutRequest && pTexto && !pTexto->wordWrap() &&
        qobject_cast<QScrollArea*>(pTexto->parentWidget()->parentWidget()))
      pTexto->setWordWrap(true);
    return bTratado;
  }

  void showEvent(QShowEvent* pEvento) override
  {
    TDialogo::showEvent(pEvento);
    if (pTexto && RolaTextoNaTela(pTexto))
      this->adjustPosition(this->parentWidget());
    CabeNaTela(this);
  }
};

// Qt's file dialog, which asks before it replaces a file in the service's own message box (Qt's own
// box reads the name as markup and, for a long name, is wider than the screen).
class TDialogoArquivos : public QFileDialog
{
public:
  TDialogoArquivos(TServicoDialogoQt& Servico, const QString& sTitulo)
      : QFileDialog(QApplication::activeWindow(), sTitulo), ServicoPv(Servico)
  {
    setOption(QFileDialog::DontConfirmOverwrite);
  }

  bool bConfirmaSobrescrever = false;

  void accept() override
  {
    const QStringList lArquivos = selectedFiles();
    if (bConfirmaSobrescrever && acceptMode() == QFileDialog::AcceptSave && lArquivos.size() == 1 &&
        QFileInfo(lArquivos.constFirst()).isFile()) {
      TPedidoDialogo Pedido = PedidoMensagemDlg(QStringLiteral("O arquivo [%1] já existe. Deseja substituí-lo?")
                                                    .arg(QDir::toNativeSeparators(lArquivos.constFirst())),
                                                mtConfirmation, mbYes | mbNo);
      Pedido.sTitulo = windowTitle();
      Pedido.BotaoPadrao = mbNo;
      if (ServicoPv.Mensagem(Pedido) != mrYes)
        return;
    }
    QFileDialog::accept();
  }

private:
  TServicoDialogoQt& ServicoPv;
};

QMessageBox::Icon IconeTipo(TMsgDlgType Tipo)
{
  switch (Tipo) {
  case mtWarning: return QMessageBox::Warning;
  case mtError: return QMessageBox::Critical;
  case mtInformation: return QMessageBox::Information;
  case mtConfirmation: return QMessageBox::Question;
  case mtCustom: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButton BotaoPadrao(TMsgDlgBtn Botao)
{
  switch (Botao) {
  case mbYes: return QMessageBox::Yes;
  case mbNo: return QMessageBox::No;
  case mbOK: return QMessageBox::Ok;
  case mbCancel: return QMessageBox::Cancel;
  case mbAbort: return QMessageBox::Abort;
  case mbRetry: return QMessageBox::Retry;
  case mbIgnore: return QMessageBox::Ignore;
  case mbNoToAll: return QMessageBox::NoToAll;
  case mbYesToAll: return QMessageBox::YesToAll;
  case mbHelp: return QMessageBox::Help;
  case mbClose: return QMessageBox::Close;
  case mbAll: break;
  }
  return QMessageBox::NoButton;
}

} // namespace

int TServicoDialogoQt::Mensagem(const TPedidoDialogo& Pedido)
{
  TNaTela<QMessageBox> box(QApplication::activeWindow());
  box.pTexto = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  box.setIcon(IconeTipo(Pedido.Tipo));
  box.setWindowTitle(!Pedido.sTitulo.isEmpty()  ? Pedido.sTitulo
                     : !sTituloPadrao.isEmpty() ? sTituloPadrao
                                                : QApplication::applicationDisplayName());
  const QString sTexto = TextoQuebravel(Pedido.sMensagem, box.fontMetrics(), &box);
  // As written, even where it looks like markup (a server's error page).
  box.setTextFormat(Qt::PlainText);
  box.setText(sTexto);
  std::optional<TCopiaSemQuebras> Copia;
  if (sTexto != Pedido.sMensagem)
    Copia.emplace(Pedido.sMensagem);

  QHash<QAbstractButton*, int> lstResultados;
  QHash<TMsgDlgBtn, QAbstractButton*> lstBotoes;
  for (TMsgDlgBtn Botao : BotoesDialogo) {
    if (!Pedido.Botoes.testFlag(Botao))
      continue;
    QAbstractButton* pBotao = Botao == mbAll ? box.addButton(QStringLiteral("All"), QMessageBox::AcceptRole)
                                             : box.addButton(BotaoPadrao(Botao));
    if (Pedido.lstRotulos.contains(Botao))
      pBotao->setText(Pedido.lstRotulos.value(Botao));
    lstResultados.insert(pBotao, ResultadoBotao(Botao));
    lstBotoes.insert(Botao, pBotao);
  }
  if (lstBotoes.isEmpty())
    lstBotoes.insert(mbOK, box.addButton(QMessageBox::Ok));
  // The default is the one asked for, else OK, else Yes, else Retry; Esc answers Cancel, else No, else OK.
  const TMsgDlgBtn Padroes[] = {Pedido.BotaoPadrao.value_or(mbOK), mbOK, mbYes, mbRetry};
  for (TMsgDlgBtn Botao : Padroes)
    if (auto* pBotao = qobject_cast<QPushButton*>(lstBotoes.value(Botao))) {
      box.setDefaultButton(pBotao);
      break;
    }
  for (TMsgDlgBtn Botao : {mbCancel, mbNo, mbOK})
    if (QAbstractButton* pBotao = lstBotoes.value(Botao)) {
      box.setEscapeButton(pBotao);
      break;
    }

  box.exec();
  return lstResultados.value(box.clickedButton(), mrCancel);
}

bool TServicoDialogoQt::InputBox(const QString& sTitulo, const QString& sPrompt, QString& sValor)
{
  TNaTela<QInputDialog> dlg(QApplication::activeWindow());
  dlg.setWindowTitle(sTitulo);
  // The prompt whole, wrapped where its lines end as a message's text is, so that the box keeps to
  // its screen.
  dlg.setLabelText(TextoQuebravel(sPrompt, dlg.fontMetrics(), &dlg));
  dlg.pTexto = dlg.findChild<QLabel*>();
  if (dlg.pTexto) {
    dlg.pTexto->setTextFormat(Qt::PlainText);
    dlg.pTexto->setWordWrap(true);
  }
  // The value scrolls in its edit, whatever its length given or typed: none of it is cut at the
  // edit's own limit (32,767 characters unless told otherwise).
  dlg.setInputMode(QInputDialog::TextInput);
  if (auto* pEdicao = dlg.findChild<QLineEdit*>())
    pEdicao->setMaxLength(std::numeric_limits<int>::max());
  dlg.setTextValue(sValor);
  if (dlg.exec() != QDialog::Accepted)
    return false;
  sValor = dlg.textValue();
  return true;
}

bool TServicoDialogoQt::PerguntaLocalServidor(QString& sPasta)
{
  TfrmLocalServidor frm;
  if (frm.exec() != QDialog::Accepted)
    return false;
  sPasta = frm.edtLocalServidor->text();
  return true;
}

bool TServicoDialogoQt::EscolheDiretorio(const QString& sTitulo, QString& sPasta)
{
  QFileDialog dlg(QApplication::activeWindow(), sTitulo, sPasta);
  PreparaDialogoArquivos(dlg);
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
    return false;
  sPasta = dlg.selectedFiles().constFirst();
  return true;
}

bool TServicoDialogoQt::EscolheArquivo(const TPedidoArquivo& Pedido, QString& sArquivo)
{
  TDialogoArquivos dlg(*this, Pedido.sTitulo);
  PreparaDialogoArquivos(dlg);
  dlg.setAcceptMode(Pedido.Modo == TPedidoArquivo::Salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(Pedido.Modo == TPedidoArquivo::Salvar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!Pedido.sFiltro.isEmpty())
    dlg.setNameFilter(FiltroArquivoQt(Pedido.sFiltro));
  QString sExtensao = Pedido.sExtensaoPadrao;
  while (sExtensao.startsWith(u'*') || sExtensao.startsWith(u'.'))
    sExtensao.remove(0, 1);
  dlg.setDefaultSuffix(sExtensao);
  // Qt's dialog adds the extension to any name typed without one: a file to open takes it only when
  // the name as typed is no file. Set as the user types, before the dialog reads the name (its
  // Abrir button's state, its completion, its acceptance).
  auto* pNome = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (Pedido.Modo == TPedidoArquivo::Abrir && pNome)
    QObject::connect(pNome, &QLineEdit::textEdited, &dlg, [&dlg, sExtensao](const QString& sNome) {
      dlg.setDefaultSuffix(QFileInfo(dlg.directory().filePath(sNome)).isFile() ? QString() : sExtensao);
    });
  dlg.bConfirmaSobrescrever = Pedido.bConfirmaSobrescrever;
  if (!Pedido.sArquivo.isEmpty())
    dlg.selectFile(Pedido.sArquivo);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
    return false;
  sArquivo = dlg.selectedFiles().constFirst();
  return true;
}

QString FiltroArquivoQt(const QString& sFiltro)
{
  const QStringList lstPartes = sFiltro.split(u'|');
  QStringList lstFiltros;
  for (qsizetype i = 0; i + 1 < lstPartes.size(); i += 2) {
    const QString sPadroes = QString(lstPartes.at(i + 1)).replace(u';', u' ');
    lstFiltros.append(lstPartes.at(i) + QStringLiteral(" (") + sPadroes + u')');
  }
  if (lstFiltros.isEmpty())
    lstFiltros.append(sFiltro);
  return lstFiltros.join(QStringLiteral(";;"));
}
