/*
 * Stores the input controls of a panel as one text in GER_AGENDAMENTO, writes that text back into
 * the controls and moves their dates on from the last run. Both GravaAgenda overloads take their
 * columns from ColunasAgenda, which has SalvaConfiguracaoForm walk the controls; one posts through
 * a dataset, the other runs an update. RestauraAgenda fills sPvConfig before
 * RestauraConfiguracaoForm walks the same controls, because that walk looks its values up there.
 * The two walks must agree on the text form of each kind of control, so a change in one needs its
 * match in the other. AtualizaDatas works on what the controls show, not on the row, so it has to
 * follow RestauraAgenda when the dates of a snapshot are to move.
 */
#include "modules/funcoes/Agenda.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "app/Processo.h"
#include "db/Conexao.h"
#include "db/EscritaApartada.h"
#include "db/OutraEstacao.h"
#include "ui/ConfiguracaoControles.h"
#include "ui/DatePicker.h"
#include "ui/EditSelRegistro.h"
#include "ui/MAEdit.h"
#include "ui/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using ConfiguracaoControles::AcrescentaEntrada;
using ConfiguracaoControles::AcrescentaItensMarcados;
using ConfiguracaoControles::ChaveItem;
using ConfiguracaoControles::Controles;
using ConfiguracaoControles::DataHoraMostrada;
using ConfiguracaoControles::EhContainer;
using ConfiguracaoControles::MostraDataHora;
using ConfiguracaoControles::PoeLinhas;
using ConfiguracaoControles::sSepValor;
using ConfiguracaoControles::TextoDaLista;
using ConfiguracaoControles::ValorEntrada;

// ---- values -----------------------------------------------------------------------------------

QString TextoBool(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// Blanks around the number are accepted, so " 3 " gives 3; an empty text or "3.5" raises
// std::invalid_argument, which passes through RestauraAgenda to its caller.
int LeInteiro(const QString& sValor)
{
  bool bOk = false;
  const int i = sValor.trimmed().toInt(&bOk);
  // toInt returns 0 on failure, which is also a valid index or spin value, so only the flag tells
  // the two apart.
  if (!bOk)
    throw std::invalid_argument(QStringLiteral("'%1' não é um valor inteiro válido.").arg(sValor).toStdString());
  return i;
}

// A check list: its items carry a check state.
bool ItensMarcaveis(const QListWidget* lista)
{
  // One item with a check state is enough to treat the whole list as a check list. An item that
  // was never given a state returns an invalid QVariant here.
  for (int i = 0; i < lista->count(); ++i)
    if (lista->item(i)->data(Qt::CheckStateRole).isValid())
      return true;
  // An empty list ends here too and is therefore saved and restored as a plain list.
  return false;
}

// Call it only after EhMemo has accepted the widget: whatever is not a QPlainTextEdit is cast to
// QTextEdit without a check.
QString TextoMemo(const QWidget* w)
{
  if (auto* p = qobject_cast<const QPlainTextEdit*>(w))
    return p->toPlainText();
  return static_cast<const QTextEdit*>(w)->toPlainText();
}

bool EhMemo(const QWidget* w) { return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w); }

// A snapshot written before radio groups were stored by their index holds one entry per
// button ("name||True" for the checked one): the checked button's item becomes the index.
void RestauraBotoesGrupo(const QString& sConfig, TRadioGroup& rg)
{
  // When no button has a "True" entry the group keeps its present selection.
  for (int i = 0; i < rg.Count(); ++i) {
    const QString sBotao = rg.Botao(i)->objectName();
    // A button without an object name has no key of its own to look up, so it is skipped.
    if (!sBotao.isEmpty() && ValorEntrada(sConfig, sBotao + sSepValor) == u"True") {
      rg.SetItemIndex(i);
      return;
    }
  }
}

// ---- date controls --------------------------------------------------------------------------

// Date controls: the suite's date picker, then the plain date edit.
// The date of a date control; null when the control is no date control or holds no date.
QDate DataControle(const QWidget* w)
{
  if (auto* dtp = qobject_cast<const TDatePicker*>(w))
    return dtp->Date();
  if (auto* edt = qobject_cast<const QDateTimeEdit*>(w))
    return edt->date();
  // The null date lets callers pass any widget and drop those without a date by one isValid test.
  return QDate();
}

// Does nothing on a widget that is neither kind of date control.
void DefineDataControle(QWidget* w, const QDate& d)
{
  if (auto* dtp = qobject_cast<TDatePicker*>(w))
    dtp->SetDate(d);
  else if (auto* edt = qobject_cast<QDateTimeEdit*>(w))
    edt->setDate(d);
}

// A null pointer fails both casts, so a missing partner counts as a different kind.
bool MesmoTipoData(const QWidget* a, const QWidget* b)
{
  return (qobject_cast<const TDatePicker*>(a) && qobject_cast<const TDatePicker*>(b)) ||
         (qobject_cast<const QDateTimeEdit*>(a) && qobject_cast<const QDateTimeEdit*>(b));
}

// The component of the form named like sNome with its first sDe (this exact case) replaced by sPara.
QWidget* ComponenteTrocado(QWidget* form, QString sNome, QLatin1String sDe, QLatin1String sPara)
{
  // In "edtDataIniServ" the search for "Ini" finds position 7 and the swap to "Fim" gives
  // "edtDataFimServ". The search respects case, so "edtDataINI" yields nullptr. sNome is taken by
  // value because replace changes it in place.
  const qsizetype i = sNome.indexOf(sDe);
  return i >= 0 ? form->findChild<QWidget*>(sNome.replace(i, sDe.size(), sPara)) : nullptr;
}

// The end partner of a start-date control: "Ini" replaced by "Fim" ("edtDataFimServ"), or else by
// "Fin" ("edtDataFin" of the working form).
QWidget* ParceiroFim(QWidget* form, const QWidget* ini)
{
  // The "Fin" spelling is tried only when the form has no "Fim" control, so "Fim" wins if both
  // exist.
  QWidget* fim = ComponenteTrocado(form, ini->objectName(), QLatin1String("Ini"), QLatin1String("Fim"));
  return fim ? fim : ComponenteTrocado(form, ini->objectName(), QLatin1String("Ini"), QLatin1String("Fin"));
}

// An end-date control: "FIM" in its name in any case, or the "Fin" partner of a start control.
bool EhControleFim(QWidget* form, const QWidget* w)
{
  // A name with "Fin" counts only if swapping it to "Ini" finds a control on the form; this keeps
  // out names that merely contain those letters.
  return w->objectName().toUpper().contains(QLatin1String("FIM")) ||
         ComponenteTrocado(form, w->objectName(), QLatin1String("Fin"), QLatin1String("Ini"));
}

// A store of the schedule that the database refused; a row another workstation holds reads as such.
QString MensagemGravacao(int Menu, int Contador, const QString& sErroBanco)
{
  // The database text is inserted last, so a percent sign followed by a digit inside it is not
  // taken for a place marker of a later arg call.
  return QStringLiteral("Não foi possível gravar o agendamento [%1/%2]. %3")
      .arg(Menu)
      .arg(Contador)
      .arg(MensagemErroBanco(sErroBanco));
}

} // namespace

// ---- GravaAgenda / RestauraAgenda ---------------------------------------------------------------

void TAgenda::GravaAgenda(QWidget* PForm, QWidget* PPai, bool PGravar, int Contador, int Menu, const QString& Botao)
{
  TClientDataSet* cdsAux = nullptr;
  const QString sComando =
      QStringLiteral("select FORMULARIO, CONTADOR, CONFIGURACAO, MENU, PANEL, BOTAO, EMPRESA, REVENDA, USUARIO, "
                     "FREQUENCIA, DIA_GERACAO, HORA_GERACAO, DIRETORIO, PERIODO, SITUACAO, PROGRAMA "
                     "from GER_AGENDAMENTO where MENU = %1 and CONTADOR = %2")
          .arg(Menu)
          .arg(Contador);
  if (!pPvConexao->RetornaDataset(cdsAux, sComando, QStringLiteral("GER_AGENDAMENTO"), QStringLiteral("MENU;CONTADOR")))
    throw EDatabaseError(pPvConexao->GetMensagemErro());
  // From here the dataset is freed on every way out, including the exceptions thrown below.
  std::unique_ptr<TClientDataSet> cds(cdsAux);

  // The write-back of a post or delete that the database rejects leaves the change pending.
  const auto confirmaGravacao = [&] {
    if (cds->ChangeCount() > 0)
      throw EDatabaseError(MensagemGravacao(Menu, Contador, pPvConexao->GetMensagemErro()));
  };
  if (!PGravar) {
    // Deleting a row that is not there is no error: nothing happens and the call returns normally.
    if (!cds->IsEmpty()) {
      cds->Delete();
      confirmaGravacao();
    }
    return;
  }

  if (cds->IsEmpty())
    cds->Append();
  else
    cds->Edit();
  cds->FieldByName(QStringLiteral("CONTADOR"))->SetAsInteger(Contador);
  cds->FieldByName(QStringLiteral("MENU"))->SetAsInteger(Menu);
  // FREQUENCIA is read once, before the loop writes any of these columns. A newly appended row has
  // it empty and gets the schedule defaults; a row that already has a frequency keeps its own
  // schedule. ColunasAgenda also runs before Post, so a value it refuses leaves the table
  // untouched.
  for (const auto& [sColuna, vValor] :
       ColunasAgenda(PForm, PPai, Botao, cds->FieldByName(QStringLiteral("FREQUENCIA"))->AsString().isEmpty()))
    cds->FieldByName(sColuna)->SetValue(vValor);
  cds->Post();
  confirmaGravacao();
}

void TAgenda::GravaAgenda(TEscritaApartada& Escrita, QWidget* PForm, QWidget* PPai, int Contador, int Menu,
                          const QString& Botao, bool bSemFrequencia)
{
  QStringList lAtribuicoes;
  std::vector<QVariant> vValores;
  // Column and value are appended in the same pass, so the n-th marker always meets the n-th
  // value. Changing one list without the other would shift the values into wrong columns.
  for (const auto& [sColuna, vValor] : ColunasAgenda(PForm, PPai, Botao, bSemFrequencia)) {
    lAtribuicoes << sColuna + QStringLiteral(" = ?");
    vValores.push_back(vValor);
  }
  // The key values go last because the two markers of the where clause follow all those of the set
  // list.
  vValores.insert(vValores.end(), {Menu, Contador});
  int iLinhas = 0;
  try {
    iLinhas = Escrita.Executa(QStringLiteral("update GER_AGENDAMENTO set %1 where MENU = ? and CONTADOR = ?")
                                  .arg(lAtribuicoes.join(QLatin1String(", "))),
                              vValores);
  } catch (const EDatabaseError& e) {
    // The error is raised again with the same type but with the menu and counter in its text,
    // matching what the dataset overload reports.
    throw EDatabaseError(MensagemGravacao(Menu, Contador, e.Mensagem()));
  }
  // The row was deleted meanwhile: nothing was stored.
  if (iLinhas == 0)
    throw EDatabaseError(MensagemGravacao(Menu, Contador, QStringLiteral("O agendamento não existe mais.")));
}

QList<QPair<QString, QVariant>> TAgenda::ColunasAgenda(QWidget* PForm, QWidget* PPai, const QString& Botao,
                                                       bool bSemFrequencia)
{
  QString sConfig;
  // The walk fills a local text first. If a control holds a value that cannot be kept, the
  // exception leaves sPvConfig, and so Config(), with the previous snapshot.
  SalvaConfiguracaoForm(PForm, PPai, sConfig);
  sPvConfig = sConfig;
  const TAplicacao& apl = *pPvAplicacao;
  QList<QPair<QString, QVariant>> l{
      {QStringLiteral("FORMULARIO"), PForm->objectName()},
      {QStringLiteral("CONFIGURACAO"), sPvConfig},
      {QStringLiteral("PANEL"), PPai->objectName()},
      {QStringLiteral("BOTAO"), Botao},
      {QStringLiteral("EMPRESA"), apl.Empresa()},
      {QStringLiteral("REVENDA"), apl.Revenda()},
      {QStringLiteral("USUARIO"), apl.Usuario()},
      {QStringLiteral("SITUACAO"), QStringLiteral("A")},
      {QStringLiteral("PROGRAMA"), QFileInfo(NomeModulo()).fileName()},
  };
  // These columns are left out of the list otherwise, so a store on a scheduled row does not reset
  // its frequency, day, time, directory or period.
  if (bSemFrequencia)
    l += QList<QPair<QString, QVariant>>{{QStringLiteral("FREQUENCIA"), QStringLiteral("M")},
                                         {QStringLiteral("DIA_GERACAO"), QStringLiteral("1")},
                                         {QStringLiteral("HORA_GERACAO"), QTime::currentTime()},
                                         {QStringLiteral("DIRETORIO"), QStringLiteral("C:\\")},
                                         {QStringLiteral("PERIODO"), QStringLiteral("AU")}};
  return l;
}

void TAgenda::RestauraAgenda(QWidget* PForm, QWidget* PPai, int Contador, int Menu)
{
  const TResultadoConsulta r = pPvConexao->Consulta(
      QStringLiteral("select PROCESSO, CONFIGURACAO from GER_AGENDAMENTO where MENU = :MENU and CONTADOR = :CONTADOR"),
      {{QStringLiteral("MENU"), Menu}, {QStringLiteral("CONTADOR"), Contador}});
  // Without a row the controls, sPvConfig and the process held by the application object stay as
  // they were.
  if (r.Vazio())
    return;
  sPvConfig = r.Texto(0, QStringLiteral("CONFIGURACAO"));
  const QVariant vProcesso = r.Valor(0, QStringLiteral("PROCESSO"));
  // The process is handed over before the controls are filled, so it is already set when a value
  // that does not convert stops the restore.
  pPvAplicacao->SetProcessoAgenda(vProcesso.isValid() ? vProcesso.toInt() : -1);
  RestauraConfiguracaoForm(PForm, PPai);
}

// Nested containers append to the same sConfig, so the snapshot is flat and records no nesting. A
// control moved to another container under the same panel is still found by its name.
void TAgenda::SalvaConfiguracaoForm(QWidget* form, QWidget* pai, QString& sConfig)
{
  const auto entrada = [&sConfig](const QWidget* w, const QString& sValor) {
    AcrescentaEntrada(sConfig, w->objectName(), sValor, w);
  };
  for (QWidget* w : Controles(pai)) {
    if (auto* data = qobject_cast<QDateTimeEdit*>(w)) {
      // A date left out here has no entry, and the restore then leaves the control as it stands
      // instead of clearing it.
      if (!data->text().isEmpty() && !data->isHidden())
        entrada(w, DateTimeToStr(DataHoraMostrada(data)));
    } else if (auto* edt = qobject_cast<QLineEdit*>(w)) {
      entrada(w, edt->text());
    } else if (auto* rb = qobject_cast<QRadioButton*>(w)) {
      entrada(w, TextoBool(rb->isChecked()));
    } else if (auto* sel = qobject_cast<TEditSelRegistro*>(w)) {
      entrada(w, sel->Text());
    } else if (auto* mes = qobject_cast<TMesAnoEdit*>(w)) {
      if (!mes->Text().isEmpty() && !mes->isHidden())
        entrada(w, mes->Text());
    } else if (auto* cbx = qobject_cast<QComboBox*>(w)) {
      // Without a selection the index is -1, which the restore sets again as no selection. A
      // stored index depends on the order of the items, and the restore tests isEditable anew, so
      // changing either in a form alters how old snapshots are read.
      entrada(w, cbx->isEditable() ? cbx->currentText() : QString::number(cbx->currentIndex()));
    } else if (EhMemo(w)) {
      entrada(w, TextoMemo(w));
    } else if (auto* rg = qobject_cast<TRadioGroup*>(w)) {
      entrada(w, QString::number(rg->ItemIndex()));
    } else if (auto* chk = qobject_cast<QCheckBox*>(w)) {
      entrada(w, TextoBool(chk->isChecked()));
    } else if (auto* spn = qobject_cast<QSpinBox*>(w)) {
      entrada(w, QString::number(spn->value()));
    } else if (auto* dtp = qobject_cast<TDatePicker*>(w)) {
      // A null date becomes an empty text that is still stored, unlike the skipped dates of
      // QDateTimeEdit; on restore it clears the picker.
      entrada(w, dtp->Date().toString(FormatoDataCurta()));
    } else if (auto* lista = qobject_cast<QListWidget*>(w)) {
      if (ItensMarcaveis(lista)) {
        AcrescentaItensMarcados(sConfig, lista);
      } else {
        entrada(w, TextoDaLista(lista));
      }
    } else if (EhContainer(w)) {
      SalvaConfiguracaoForm(form, w, sConfig);
    }
  }
}

void TAgenda::RestauraConfiguracaoForm(QWidget* form, QWidget* pai)
{
  for (QWidget* w : Controles(pai)) {
    // Check lists come first because their entries are keyed per item, not by the control name
    // looked up below. An item without an entry, such as one added since the store, keeps its
    // state.
    if (auto* lista = qobject_cast<QListWidget*>(w); lista && ItensMarcaveis(lista)) {
      for (int i = 0; i < lista->count(); ++i) {
        QListWidgetItem* item = lista->item(i);
        if (const auto v = ValorEntrada(sPvConfig, ChaveItem(lista, i)))
          item->setCheckState(*v == u"True" ? Qt::Checked : Qt::Unchecked);
      }
      continue;
    }
    if (EhContainer(w)) {
      RestauraConfiguracaoForm(form, w);
      continue;
    }
    const std::optional<QString> v = ValorEntrada(sPvConfig, w->objectName() + sSepValor);
    // The group is handled before the test for a missing entry, since a missing entry is just what
    // marks the older form with one entry per button.
    if (auto* rg = qobject_cast<TRadioGroup*>(w)) {
      if (v)
        rg->SetItemIndex(LeInteiro(*v));
      else
        RestauraBotoesGrupo(sPvConfig, *rg);
      continue;
    }
    // A control without an entry, for example one added to the form after the store, keeps its
    // present value.
    if (!v)
      continue;
    // An entry with an empty value still counts: it empties a text control, while LeInteiro
    // refuses it for a combo index or a spin value.
    if (auto* rb = qobject_cast<QRadioButton*>(w))
      rb->setChecked(*v == u"True");
    else if (auto* edt = qobject_cast<QLineEdit*>(w))
      edt->setText(*v);
    else if (auto* sel = qobject_cast<TEditSelRegistro*>(w))
      sel->SetText(*v);
    else if (auto* mes = qobject_cast<TMesAnoEdit*>(w))
      mes->SetText(*v);
    else if (auto* cbx = qobject_cast<QComboBox*>(w))
      cbx->isEditable() ? cbx->setCurrentText(*v) : cbx->setCurrentIndex(LeInteiro(*v));
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
      p->setPlainText(*v);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
      t->setPlainText(*v);
    else if (auto* chk = qobject_cast<QCheckBox*>(w))
      chk->setChecked(*v == u"True");
    else if (auto* spn = qobject_cast<QSpinBox*>(w))
      spn->setValue(LeInteiro(*v));
    else if (auto* data = qobject_cast<QDateTimeEdit*>(w))
      MostraDataHora(data, StrToDateTime(*v));
    else if (auto* dtp = qobject_cast<TDatePicker*>(w))
      v->trimmed().isEmpty() ? dtp->Clear() : dtp->SetDate(StrToDateTime(*v).date());
    else if (auto* lst = qobject_cast<QListWidget*>(w))
      PoeLinhas(lst, *v);
  }
}

// ---- AtualizaDatas --------------------------------------------------------------------------------

void TAgenda::AtualizaDatas(QWidget* PForm, QWidget* PPai, const QString& Tipo, const QDate& DataAnt)
{
  // The clock is read once, so the whole walk uses the same day even if midnight passes meanwhile.
  AtualizaDatas(PForm, PPai, Tipo, DataAnt, QDate::currentDate());
}

void TAgenda::AtualizaDatas(QWidget* PForm, QWidget* PPai, const QString& Tipo, const QDate& DataAnt, const QDate& hoje)
{
  // Without a last run there is no distance to move by, so the dates stay as restored.
  if (!DataAnt.isValid() || DataAnt <= Utilitarios::DataZero())
    return;
  // The start pass has to come first: the rules for MD, AM and AD judge by the end date before its
  // move. With the order reversed they would add the distance to an end that already has it.
  MoveInicios(PForm, PPai, Tipo, DataAnt, hoje);
  MoveFins(PForm, PPai, Tipo, DataAnt, hoje);
}

// Pass 1: every date with "AU"; otherwise the start dates by the rule of the period. Containers
// get both passes before the walk goes on.
void TAgenda::MoveInicios(QWidget* form, QWidget* pai, const QString& Tipo, const QDate& DataAnt, const QDate& hoje)
{
  // From 10 March to 15 March this is 5; it is negative when hoje lies before DataAnt, and dates
  // then move back.
  const qint64 iDias = DataAnt.daysTo(hoje);
  for (QWidget* w : Controles(pai)) {
    const QDate dData = DataControle(w);
    if (dData.isValid() && dData > Utilitarios::DataZero()) {
      if (Tipo == u"AU") {
        DefineDataControle(w, dData.addDays(iDias));
      } else if (w->objectName().toUpper().contains(QLatin1String("INI"))) {
        // The test for "INI" ignores case but the partner search does not, so a control named
        // "edtDataINI" finds no partner and keeps its date.
        QWidget* fim = ParceiroFim(form, w);
        if (fim && fim != w && MesmoTipoData(w, fim)) {
          const QDate dFim = DataControle(fim);
          const QDate dFimMovido = dFim.addDays(iDias);
          QDate dNovo = dData;
          if (Tipo == u"ME") {
            // ME looks only at the two run days: from 10 March to 25 March the start stays, from
            // 10 March to 2 April it moves by the month difference.
            if (Mes(hoje) != Mes(DataAnt) || Ano(hoje) != Ano(DataAnt))
              dNovo = PrimeiroDiaMes(SomaMes(dData, DifMes(hoje, DataAnt)));
          } else if (Tipo == u"MD") {
            // MD looks at the end date: 28 March plus 5 days is 2 April, a new month, so the start
            // moves; 20 March plus 5 days is still March and the start stays.
            if (Mes(dFimMovido) != Mes(dFim))
              dNovo = PrimeiroDiaMes(SomaMes(dData, DifMes(dFimMovido, dFim)));
          } else if (Tipo == u"AM") {
            // AM moves the end by whole months, as the second pass does in its own way, and adds a
            // year to the start only when that result falls in another year.
            if (Ano(UltimoDiaTdt(SomaMes(dFim, DifMes(dFimMovido, dFim)))) != Ano(dFim))
              dNovo = SomaAno(dData, 1);
          } else if (Tipo == u"AD") {
            // With 5 days to move, an end of 30 December becomes 4 January and the start gains a
            // year; an end of 10 December leaves it alone. AC has no branch here, so its start
            // dates stay.
            if (Ano(dFimMovido) != Ano(dFim))
              dNovo = SomaAno(dData, 1);
          }
          if (dNovo != dData)
            DefineDataControle(w, dNovo);
        }
      }
    }
    // The call goes to AtualizaDatas, not back to MoveInicios, because MoveFins does not descend;
    // otherwise end dates inside containers would stay put.
    if (EhContainer(w))
      AtualizaDatas(form, w, Tipo, DataAnt, hoje);
  }
}

// Pass 2, without walking into containers: the end dates.
void TAgenda::MoveFins(QWidget* form, QWidget* pai, const QString& Tipo, const QDate& DataAnt, const QDate& hoje)
{
  // With AU the first pass has already moved the end dates along with the others, and a second
  // move would double the distance.
  if (Tipo == u"AU")
    return;
  for (QWidget* w : Controles(pai)) {
    const QDate dFim = DataControle(w);
    if (!dFim.isValid() || dFim <= Utilitarios::DataZero() || !EhControleFim(form, w))
      continue;
    if (Tipo == u"ME" || Tipo == u"AM") {
      // Within the same month and year the end date stays, even if it is not the last day of its
      // month.
      if (Mes(hoje) != Mes(DataAnt) || Ano(hoje) != Ano(DataAnt))
        DefineDataControle(w, UltimoDiaTdt(SomaMes(dFim, DifMes(hoje, DataAnt))));
    } else if (Tipo == u"MD" || Tipo == u"AD" || Tipo == u"AC") {
      // AC appears only in this pass: the start stays fixed and the period grows by the days since
      // the last run.
      DefineDataControle(w, dFim.addDays(DataAnt.daysTo(hoje)));
    }
  }
}
