#include "modules/geral/MsgErro.h"

#include "modules/geral/Geral.h"

#include "db/ClientDataSet.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

TfrmMsgErro* frmMsgErro = nullptr;

TfrmMsgErro::TfrmMsgErro(TdmGeral& dm, QWidget* pParent)
    : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), dmPv(dm)
{
  setObjectName(QStringLiteral("frmMsgErro"));
  setWindowTitle(QStringLiteral("Aviso de Erro"));
  setFixedSize(456, 263);

  IconImage = new QLabel(this);
  IconImage->setObjectName(QStringLiteral("IconImage"));
  IconImage->setGeometry(12, 12, 37, 37);
  IconImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(37, 37));
  IconImage->setScaledContents(true);

  QFont fonteNegrito = font();
  fonteNegrito.setBold(true);
  auto rotulo = [&](const char* sNome, const QString& sTexto, int x, int y, int w, const char* sCor) {
    auto* l = new QLabel(sTexto, this);
    l->setObjectName(QString::fromLatin1(sNome));
    l->setGeometry(x, y, w, 17);
    l->setFont(fonteNegrito);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(sCor)));
    return l;
  };
  Label1 = rotulo("Label1", QStringLiteral("Form:"), 60, 12, 40, "black");
  Label2 = rotulo("Label2", QStringLiteral("Data:"), 60, 32, 40, "black");
  labFormulario = rotulo("labFormulario", QString(), 104, 12, 340, "red");
  labDataErro = rotulo("labDataErro", QString(), 104, 32, 340, "red");

  memoLog = new QPlainTextEdit(this);
  memoLog->setObjectName(QStringLiteral("memoLog"));
  memoLog->setReadOnly(true);
  memoLog->setGeometry(12, 56, 433, 127);

  Panel1 = new QLabel(QStringLiteral("Consultar Configuração/Log de erros para maiores detalhes"), this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setAlignment(Qt::AlignCenter);
  Panel1->setGeometry(12, 190, 433, 25);

  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setGeometry(188, 225, 80, 27);
  btnOk->setDefault(true);
  btnOk->setFocus();
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

bool TfrmMsgErro::GravaLogErro(const QString& PForm, const QString& PMens, const QString& PSQL, const QString& PEmesage,
                               int PUsuario, int PEmpresa, int PRevenda, const QDateTime& PDataHora)
{
  bool bGravou = false;
  TClientDataSet* cds = dmPv.Cds(QStringLiteral("cdsLogErro"));
  try {
    cds->Close();
    cds->SetCommandText(QStringLiteral("select * from GER_LOG_ERRO where USUARIO = -1"));
    cds->Open();
    cds->Insert();
    cds->FieldByName(QStringLiteral("USUARIO"))->SetAsInteger(PUsuario);
    cds->FieldByName(QStringLiteral("DTA_ERRO"))->SetAsDateTime(PDataHora);
    cds->FieldByName(QStringLiteral("FORMULARIO"))->SetAsString(PForm);
    cds->FieldByName(QStringLiteral("MENSAGEM"))->SetAsString(PMens);
    cds->FieldByName(QStringLiteral("SQL"))->SetAsString(PSQL);
    cds->FieldByName(QStringLiteral("EMESSAGE"))->SetAsString(PEmesage);
    cds->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(PEmpresa);
    cds->FieldByName(QStringLiteral("REVENDA"))->SetAsInteger(PRevenda);
    cds->FieldByName(QStringLiteral("TROV_DMS"))->SetAsString(QStringLiteral("N"));
    cds->Post();
    bGravou = cds->ChangeCount() == 0;
  } catch (const std::exception&) {
    // The notice is shown even when its row could not be written.
  }
  if (cds->State() == dsEdit || cds->State() == dsInsert)
    cds->Cancel();
  cds->Close();
  labFormulario->setText(PForm);
  labDataErro->setText(PDataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
  memoLog->setPlainText(PMens);
  return bGravou;
}
