/*
 * Exercises the client dataset purely in memory, with no provider or database behind it. Exemplo
 * supplies a small table with an empty change log and the cursor on its first record, and Nomes
 * reads the record order back. Values assigned to fields enter the log on Post, Delta exposes that
 * log, and MergeChangeLog, CancelUpdates or Reconcile settles it. Cursor rules, conversions,
 * bookmarks, packets and signals are checked on the same kind of table, and the final tests fix a
 * time zone to check dates around a skipped hour.
 */
#include "db/ClientDataSet.h"
#include "tests/support/FusoDoProcesso.h"

#include <gtest/gtest.h>

namespace {

// CODIGO integer, NOME string, DATA date, VALOR float; rows (1,A) (2,B) (3,C).
std::unique_ptr<TClientDataSet> Exemplo(int nLinhas = 3)
{
  auto cds = std::make_unique<TClientDataSet>();
  cds->SetName(QStringLiteral("cdsExemplo"));
  cds->FieldDefs() = {{QStringLiteral("CODIGO"), ftInteger},
                      {QStringLiteral("NOME"), ftString, 20},
                      {QStringLiteral("DATA"), ftDate},
                      {QStringLiteral("VALOR"), ftFloat}};
  cds->CreateDataSet();
  // Row 2, for example, gets code 2, name B, 2 March 2024 and 3.0. With nLinhas at 0 the dataset
  // is open but empty.
  for (int i = 1; i <= nLinhas; ++i)
    cds->AppendRecord({i, QString(QChar('A' + i - 1)), QDate(2024, 3, i), i * 1.5});
  // Appended rows are logged as insertions. Merging makes them count as rows already stored, so
  // tests start from a ChangeCount of 0.
  cds->MergeChangeLog();
  cds->First();
  return cds;
}

// Collects the names in record order by moving the dataset's own cursor, then returns to the
// record it was on. Call it only while browsing, since moving posts a pending edit. If the
// bookmark is not valid, the cursor stays at the end.
QStringList Nomes(TClientDataSet& cds)
{
  QStringList l;
  const auto b = cds.GetBookmark();
  for (cds.First(); !cds.Eof(); cds.Next())
    l << cds.FieldByName("NOME")->AsString();
  if (cds.BookmarkValid(b))
    cds.GotoBookmark(b);
  return l;
}

} // namespace

TEST(ClientDataSet, CursorFollowsThePlatformRules)
{
  auto cds = Exemplo();
  EXPECT_TRUE(cds->Bof());
  EXPECT_FALSE(cds->Eof());
  EXPECT_EQ(cds->RecNo(), 1);
  cds->Next();
  cds->Next();
  // Field names are found without regard to case. Standing on the last record is not yet Eof; that
  // takes a further attempt to move.
  EXPECT_EQ(cds->FieldByName("codigo")->AsInteger(), 3);
  EXPECT_FALSE(cds->Eof());
  cds->Next(); // past the last one: Eof, record unchanged
  EXPECT_TRUE(cds->Eof());
  EXPECT_EQ(cds->RecNo(), 3);
  cds->Prior();
  EXPECT_FALSE(cds->Eof());
  EXPECT_EQ(cds->RecNo(), 2);
  // MoveBy returns the distance really moved. From record 2 only one step remains, so 5 gives 1;
  // back from record 3, -5 gives -2. Falling short sets Eof or Bof.
  EXPECT_EQ(cds->MoveBy(5), 1);
  EXPECT_TRUE(cds->Eof());
  EXPECT_EQ(cds->MoveBy(-5), -2);
  EXPECT_TRUE(cds->Bof());
  // Last sets Eof at once, unlike reaching the last record with Next.
  cds->Last();
  EXPECT_TRUE(cds->Eof());
  EXPECT_EQ(cds->FieldByName("NOME")->AsString(), "C");

  // An empty dataset is at both ends, has record number 0 and reads its fields as null. An unknown
  // name throws in FieldByName but gives a null pointer in FindField.
  auto vazio = Exemplo(0);
  EXPECT_TRUE(vazio->Eof());
  EXPECT_TRUE(vazio->Bof());
  EXPECT_TRUE(vazio->IsEmpty());
  EXPECT_EQ(vazio->RecNo(), 0);
  EXPECT_TRUE(vazio->FieldByName("NOME")->IsNull());
  EXPECT_THROW(vazio->FieldByName("NAO_EXISTE"), EDatabaseError);
  EXPECT_EQ(vazio->FindField("NAO_EXISTE"), nullptr);
}

TEST(ClientDataSet, EditLogsTheChangeWithTheValuesAsRead)
{
  auto cds = Exemplo();
  cds->Next();
  cds->Edit();
  cds->FieldByName("NOME")->SetAsString("Bê");
  EXPECT_EQ(cds->FieldByName("NOME")->AsString(), "Bê");
  // The old value remains readable during the edit and is what the log keeps.
  EXPECT_EQ(cds->FieldByName("NOME")->OldValue().toString(), "B");
  cds->Post();
  EXPECT_EQ(cds->ChangeCount(), 1);
  EXPECT_EQ(cds->UpdateStatus(), usModified);

  // A second post of the same record keeps one change and the first old values.
  cds->Edit();
  cds->FieldByName("VALOR")->SetAsFloat(9);
  cds->Post();
  const TDelta d = cds->Delta();
  ASSERT_EQ(d.vAlteracoes.size(), 1u);
  const TAlteracao& a = d.vAlteracoes[0];
  EXPECT_EQ(a.eTipo, ukModify);
  // Values are indexed in the order of FieldDefs, so 1 is NOME and 3 is VALOR.
  EXPECT_EQ(a.vAntigos[1].toString(), "B");
  EXPECT_EQ(a.vNovos[1].toString(), "Bê");
  // The flags add up over both posts: NOME from the first, VALOR from the second.
  EXPECT_EQ(a.vAtribuido, (std::vector<bool>{false, true, false, true}));

  // Editing without changing anything logs nothing.
  cds->First();
  cds->Edit();
  // Assigning the value the field already had does not count as a change.
  cds->FieldByName("NOME")->SetAsString("A");
  cds->Post();
  EXPECT_EQ(cds->ChangeCount(), 1);

  cds->MergeChangeLog();
  EXPECT_EQ(cds->ChangeCount(), 0);
  cds->Next();
  // After merging, the current values become the new starting point for old values.
  EXPECT_EQ(cds->FieldByName("NOME")->OldValue().toString(), "Bê");
}

TEST(ClientDataSet, InsertAppendDeleteAndCancelUpdates)
{
  auto cds = Exemplo();
  cds->Next(); // on B
  // Insert places the record before the current one, so X lands between A and B, whereas Append
  // below goes to the end.
  cds->Insert();
  cds->FieldByName("CODIGO")->SetAsInteger(10);
  cds->FieldByName("NOME")->SetAsString("X");
  cds->Post();
  EXPECT_EQ(Nomes(*cds), (QStringList{"A", "X", "B", "C"}));
  EXPECT_EQ(cds->FieldByName("NOME")->AsString(), "X");
  EXPECT_EQ(cds->UpdateStatus(), usInserted);
  cds->Append();
  cds->FieldByName("NOME")->SetAsString("Y");
  cds->Post();
  EXPECT_EQ(Nomes(*cds), (QStringList{"A", "X", "B", "C", "Y"}));

  // Deleting an inserted record leaves no change behind.
  cds->Delete();
  // The cursor was on Y, which existed only in the log as an insertion, so deleting it removes
  // that entry. The insertion of X is the one left.
  EXPECT_EQ(cds->ChangeCount(), 1);
  cds->First();
  cds->Delete(); // A: logged with its values
  EXPECT_EQ(cds->ChangeCount(), 2);
  // Deleting moves the cursor to the record that follows.
  EXPECT_EQ(cds->FieldByName("NOME")->AsString(), "X");
  cds->Locate("NOME", "C");
  cds->Edit();
  cds->FieldByName("NOME")->SetAsString("Cê");
  cds->Post();

  const TDelta d = cds->Delta();
  ASSERT_EQ(d.vAlteracoes.size(), 3u);
  // Entries come in the order the changes were made: X inserted, A deleted, C modified.
  EXPECT_EQ(d.vAlteracoes[0].eTipo, ukInsert);
  EXPECT_EQ(d.vAlteracoes[0].vNovos[1].toString(), "X");
  EXPECT_EQ(d.vAlteracoes[1].eTipo, ukDelete);
  EXPECT_EQ(d.vAlteracoes[1].vAntigos[1].toString(), "A");
  EXPECT_EQ(d.vAlteracoes[2].eTipo, ukModify);

  cds->CancelUpdates();
  EXPECT_EQ(cds->ChangeCount(), 0);
  // Cancelling drops X, puts A back in its original position and restores the name C.
  EXPECT_EQ(Nomes(*cds), (QStringList{"A", "B", "C"}));
}

TEST(ClientDataSet, DeletingInALoopEnds)
{
  auto cds = Exemplo(5);
  int nVoltas = 0;
  cds->First();
  // The limit of 20 passes turns a cursor that stops advancing into a failed test instead of an
  // endless loop.
  while (!cds->Eof() && ++nVoltas < 20) {
    // Delete already brings the next record under the cursor, so Next is called only when nothing
    // was deleted. After A goes, the cursor is on B; calling Next as well would skip it.
    if (cds->FieldByName("CODIGO")->AsInteger() % 2 == 1)
      cds->Delete();
    else
      cds->Next();
  }
  EXPECT_LT(nVoltas, 20);
  EXPECT_EQ(Nomes(*cds), (QStringList{"B", "D"}));
  while (!cds->IsEmpty())
    cds->Delete();
  EXPECT_TRUE(cds->Eof());
  EXPECT_TRUE(cds->Bof());
}

TEST(ClientDataSet, EditingStatesAndEvents)
{
  auto cds = Exemplo(0);
  QStringList lEventos;
  // Fields may be given defaults here, while the new record is already being inserted.
  cds->OnNewRecord = [&](TClientDataSet* d) {
    lEventos << "new";
    d->FieldByName("VALOR")->SetAsFloat(1);
  };
  cds->AfterPost = [&](TClientDataSet*) { lEventos << "post"; };
  cds->AfterCancel = [&](TClientDataSet*) { lEventos << "cancel"; };
  cds->AfterDelete = [&](TClientDataSet*) { lEventos << "delete"; };

  EXPECT_THROW(cds->FieldByName("NOME")->SetAsString("x"), EDatabaseError); // browsing
  cds->Edit();                                                              // on an empty dataset: inserts
  EXPECT_EQ(cds->State(), dsInsert);
  EXPECT_FALSE(cds->IsEmpty());
  cds->FieldByName("NOME")->SetAsString("N");
  cds->Next(); // moving posts
  EXPECT_EQ(cds->State(), dsBrowse);
  // The default set by OnNewRecord was posted with the record, although the test assigned only
  // NOME.
  EXPECT_EQ(cds->FieldByName("VALOR")->AsFloat(), 1.0);
  cds->Cancel(); // browsing: no event
  cds->Edit();
  cds->Cancel();
  cds->Delete();
  // A single cancel proves that the call made while browsing raised no event.
  EXPECT_EQ(lEventos, (QStringList{"new", "post", "cancel", "delete"}));
  // There is no record left to delete, and Post needs a record being edited or inserted.
  EXPECT_THROW(cds->Delete(), EDatabaseError);
  EXPECT_THROW(cds->Post(), EDatabaseError);

  // The definition is changed before the dataset is created again, which is when it takes effect.
  // OnNewRecord fills only VALOR, so CODIGO is still null at Post.
  cds->FieldDefs()[0].Required = true;
  cds->CreateDataSet();
  cds->Append();
  EXPECT_THROW(cds->Post(), EDatabaseError);
  // The refused record stays in insertion, so its values can still be completed.
  EXPECT_EQ(cds->State(), dsInsert);
}

TEST(ClientDataSet, FieldConversions)
{
  auto cds = Exemplo(1);
  cds->Edit();
  TField* fCodigo = cds->FieldByName("CODIGO");
  TField* fNome = cds->FieldByName("NOME");
  TField* fData = cds->FieldByName("DATA");
  TField* fValor = cds->FieldByName("VALOR");

  struct Caso
  {
    TField* f;
    QVariant vEntrada;
    QString sTexto;
  };
  // Integers ignore surrounding blanks and round, 7.6 giving 8. Decimals take a comma or a point,
  // dates take either text form and drop a time of day, and null reads as empty text.
  const Caso casos[] = {
      {fCodigo, QStringLiteral(" 42 "), "42"},
      {fCodigo, 7.6, "8"},
      {fValor, QStringLiteral("1,25"), "1.25"},
      {fValor, QStringLiteral("1.25"), "1.25"},
      {fData, QStringLiteral("10/03/2024"), "10/03/2024"},
      {fData, QStringLiteral("2024-03-10"), "10/03/2024"},
      {fData, QDateTime(QDate(2024, 3, 10), QTime(14, 25)), "10/03/2024"},
      {fNome, 12, "12"},
      {fNome, QVariant(), ""},
  };
  for (const Caso& c : casos) {
    c.f->SetValue(c.vEntrada);
    EXPECT_EQ(c.f->AsString(), c.sTexto) << c.f->FieldName().toStdString() << " "
                                         << c.vEntrada.toString().toStdString();
  }
  fNome->SetAsString("abc");
  // The text field accepts abc; it is reading it as an integer that fails. A null, by contrast,
  // reads as 0.
  EXPECT_THROW(fNome->AsInteger(), EDatabaseError);
  EXPECT_THROW(fCodigo->SetAsString("abc"), EDatabaseError);
  // The text has the right form, but February has no day 31, so it is refused instead of rolling
  // into March.
  EXPECT_THROW(fData->SetAsString("31/02/2024"), EDatabaseError);
  fNome->Clear();
  EXPECT_TRUE(fNome->IsNull());
  EXPECT_EQ(fNome->AsInteger(), 0);
  EXPECT_EQ(ValorComoTexto(QDateTime(QDate(2024, 3, 10), QTime(14, 25, 5))), "10/03/2024 14:25:05");
  EXPECT_EQ(ValorComoTexto(true), "True");
}

TEST(ClientDataSet, LocateAndBookmarks)
{
  auto cds = Exemplo();
  // Several fields are separated by semicolons, with the values in the same order.
  EXPECT_TRUE(cds->Locate("CODIGO;NOME", {2, "B"}));
  EXPECT_EQ(cds->RecNo(), 2);
  EXPECT_TRUE(cds->Locate("CODIGO", "3")); // converted to the field's type
  EXPECT_EQ(cds->RecNo(), 3);
  // Comparison respects case unless asked otherwise, and a failed search leaves the cursor where
  // it was.
  EXPECT_FALSE(cds->Locate("NOME", "b"));
  EXPECT_EQ(cds->RecNo(), 3);
  EXPECT_TRUE(cds->Locate("NOME", "b", loCaseInsensitive));
  EXPECT_EQ(cds->RecNo(), 2);

  const auto b = cds->GetBookmark();
  cds->First();
  cds->Insert();
  cds->FieldByName("NOME")->SetAsString("Z");
  cds->Post();
  cds->MergeChangeLog();
  cds->GotoBookmark(b);
  // The bookmark follows the record, not its position: Z inserted in front moves B from 2 to 3,
  // and merging the log does not disturb it.
  EXPECT_EQ(cds->FieldByName("NOME")->AsString(), "B");
  cds->Delete();
  // Once its record is deleted the bookmark is no longer valid and using it throws, so callers
  // should ask BookmarkValid first.
  EXPECT_FALSE(cds->BookmarkValid(b));
  EXPECT_THROW(cds->GotoBookmark(b), EDatabaseError);
}

TEST(ClientDataSet, ReconcileSettlesEachRejectedChange)
{
  // Three changes; the provider accepted the first and rejected the other two.
  auto cds = Exemplo();
  cds->Edit();
  cds->FieldByName("NOME")->SetAsString("A2");
  cds->Post();
  cds->Next();
  cds->Edit();
  cds->FieldByName("NOME")->SetAsString("B2");
  cds->Post();
  cds->Next();
  cds->Delete();
  // The changes are numbered from 0 here: A2, B2 and the deletion of C.
  const TDelta delta = cds->Delta();
  TResultadoAplicacao res;
  res.iErros = 2;
  // The first value is the position of the change in the delta. Position 0 has no error, so A2
  // counts as accepted.
  res.vErros.push_back({1, "violação", QString(), std::nullopt});
  res.vErros.push_back({2, "em uso", QString(), std::nullopt});

  QStringList lVistos;
  // Called for each rejected change; the result decides its fate. raCorrect applies the pairs of
  // field index and new value put in pCorr, so B2 becomes B3, while raCancel undoes the change and
  // brings C back.
  cds->OnReconcileError = [&](TClientDataSet*, TUpdateKind k, const EReconcileError& e,
                              std::vector<std::pair<int, QVariant>>* pCorr) {
    lVistos << e.sMensagem;
    if (k == ukModify) {
      EXPECT_EQ(e.pAlteracao->vNovos[1].toString(), "B2");
      pCorr->push_back({1, QStringLiteral("B3")});
      return raCorrect;
    }
    return raCancel;
  };
  cds->Reconcile(delta, res);
  EXPECT_EQ(lVistos, (QStringList{"violação", "em uso"}));
  EXPECT_EQ(Nomes(*cds), (QStringList{"A2", "B3", "C"})); // delete cancelled, correction kept
  EXPECT_EQ(cds->ChangeCount(), 1);                       // only the corrected one remains
  ASSERT_EQ(cds->Delta().vAlteracoes.size(), 1u);
  // The correction keeps the value first read, B, not the rejected B2.
  EXPECT_EQ(cds->Delta().vAlteracoes[0].vAntigos[1].toString(), "B");

  // A provider that undid everything: accepted changes stay logged too; skip is the default.
  cds->OnReconcileError = nullptr;
  cds->First();
  cds->Edit();
  cds->FieldByName("VALOR")->SetAsFloat(99);
  cds->Post();
  TResultadoAplicacao desfeito;
  desfeito.iErros = 1;
  desfeito.bDesfeito = true;
  desfeito.vErros.push_back({0, "x", QString(), std::nullopt});
  const TDelta delta2 = cds->Delta();
  // B3 is still pending from above, and the new VALOR of the first record adds a second change.
  ASSERT_EQ(delta2.vAlteracoes.size(), 2u);
  cds->Reconcile(delta2, desfeito);
  EXPECT_EQ(cds->ChangeCount(), 2);
}

TEST(ClientDataSet, PacketsAndSignals)
{
  auto cds = Exemplo();
  int nDados = 0, nRegistro = 0;
  QObject::connect(cds.get(), &TClientDataSet::DadosAlterados, [&] { ++nDados; });
  QObject::connect(cds.get(), &TClientDataSet::RegistroAtualAlterado, [&] { ++nRegistro; });
  // Signals are held back while controls are disabled: the loop moves and posts three times, yet
  // only one DadosAlterados has arrived once they are enabled again.
  cds->DisableControls();
  for (cds->First(); !cds->Eof(); cds->Next()) {
    cds->Edit();
    cds->FieldByName("VALOR")->SetAsFloat(0);
    cds->Post();
  }
  EXPECT_EQ(nRegistro, 0);
  cds->EnableControls();
  EXPECT_EQ(nDados, 1);

  TPacoteDados p = cds->Data();
  EXPECT_EQ(p.Linhas(), 3);
  TClientDataSet copia;
  copia.SetData(std::move(p));
  EXPECT_EQ(copia.RecordCount(), 3);
  // The packet carries the edited values but not the log, so the copy starts with no changes even
  // though cds has them pending.
  EXPECT_EQ(copia.ChangeCount(), 0);
  EXPECT_EQ(copia.FieldByName("VALOR")->AsFloat(), 0.0);

  // Unlike Data, this hands over the records and closes the dataset, so moving in it afterwards
  // throws.
  TPacoteDados extraido = copia.ExtraiDados();
  EXPECT_FALSE(copia.Active());
  EXPECT_EQ(extraido.Linhas(), 3);
  EXPECT_EQ(extraido.lCampos.size(), 4u);
  EXPECT_THROW(copia.First(), EDatabaseError);
}

// Sao Paulo had no 00:30 on 4 November 2018 (summer time began at midnight): a date-time field
// given that text keeps it.
TEST(ClientDataSet, DataHoraDeTextoNaHoraQueOFusoPula)
{
  // Clocks went from 00:00 straight to 01:00 that night, so passing the text through local time
  // could shift the hour or make it invalid. The zone object must live as long as the dataset is
  // used.
  const TFusoDoProcesso Fuso("America/Sao_Paulo");
  TClientDataSet cds;
  cds.FieldDefs() = {{QStringLiteral("MOMENTO"), ftDateTime}, {QStringLiteral("DIA"), ftDateTime}};
  cds.CreateDataSet();
  cds.Append();
  cds.FieldByName("MOMENTO")->SetAsString("04/11/2018 00:30:00");
  cds.FieldByName("DIA")->SetAsString("2018-11-04");
  cds.Post();
  EXPECT_EQ(cds.FieldByName("MOMENTO")->AsString(), "04/11/2018 00:30:00");
  // A text without a time is shown again without one, although that day's midnight was also
  // skipped.
  EXPECT_EQ(cds.FieldByName("DIA")->AsString(), "04/11/2018");
}

// A date read as a date-time is its day at midnight, also on the day whose midnight summer time
// skipped.
TEST(ClientDataSet, DataComoDataHoraAMeiaNoiteNoDiaQueOFusoPula)
{
  const TFusoDoProcesso Fuso("America/Sao_Paulo");
  TClientDataSet cds;
  cds.FieldDefs() = {{QStringLiteral("DIA"), ftDate}};
  cds.CreateDataSet();
  cds.AppendRecord({QDate(2018, 11, 4)});
  // Date and time are checked apart, so a result moved to 01:00 or to the previous day would be
  // caught.
  const QDateTime dt = cds.FieldByName("DIA")->AsDateTime();
  EXPECT_EQ(dt.date(), QDate(2018, 11, 4));
  EXPECT_EQ(dt.time(), QTime(0, 0));
}
