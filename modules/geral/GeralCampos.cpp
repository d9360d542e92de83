// Fields added to in-memory datasets at run time and kept by them: copied from a query's shape,
// calculated, lookup and nested-dataset fields, and the field-list test.
#include "modules/geral/Geral.h"

namespace {

// Adds a kept field at the end of the dataset's fields, labelled Rotulo; the name must be new
// there (the field's component would be named after the dataset and the field).
TField* IncluiCampo(TClientDataSet* MDataSet, const QString& Nome, const QString& Rotulo, TFieldType eTipo,
                    int iTamanho, TFieldKind eKind, int iPrecisao = 0)
{
  // The test comes before anything is built, so a duplicate leaves the dataset's fields as they
  // were. The message joins the two names without a separator: dataset cdsItens and field VALOR
  // are reported as cdsItensVALOR.
  if (MDataSet->FindField(Nome))
    throw EDatabaseError(QStringLiteral("Já existe um componente chamado %1%2.").arg(MDataSet->Name(), Nome));
  TFieldDef def;
  def.Name = Nome;
  def.DataType = eTipo;
  def.Size = iTamanho;
  def.FieldKind = eKind;
  // Only data fields carry the default provider flags; calculated and lookup fields get 0, so no
  // flag applies to them.
  def.ProviderFlags = eKind == fkData ? pfPadrao : 0;
  def.DisplayLabel = Rotulo;
  def.Precision = iPrecisao;
  return MDataSet->CriaCampo(def);
}

} // namespace

// Gives the class name that PreparaCamposSds shows in its error dialog. Types that share a class
// fall together, such as ftTimeStamp and ftDateTime, and a type without a case yields the plain
// TField rather than an error.
QString TdmGeralServer::NomeClasseCampo(TFieldType eTipo)
{
  switch (eTipo) {
  case ftString:
  case ftFixedChar: return QStringLiteral("TStringField");
  case ftWideString: return QStringLiteral("TWideStringField");
  case ftSmallint: return QStringLiteral("TSmallintField");
  case ftInteger: return QStringLiteral("TIntegerField");
  case ftLargeint: return QStringLiteral("TLargeintField");
  case ftBCD: return QStringLiteral("TBCDField");
  case ftFMTBcd: return QStringLiteral("TFMTBCDField");
  case ftTimeStamp:
  case ftDateTime: return QStringLiteral("TSQLTimeStampField");
  case ftDate: return QStringLiteral("TDateField");
  case ftTime: return QStringLiteral("TTimeField");
  case ftFloat: return QStringLiteral("TFloatField");
  case ftCurrency: return QStringLiteral("TCurrencyField");
  case ftBlob: return QStringLiteral("TBlobField");
  case ftMemo: return QStringLiteral("TMemoField");
  case ftWideMemo: return QStringLiteral("TWideMemoField");
  case ftBoolean: return QStringLiteral("TBooleanField");
  case ftADT: return QStringLiteral("TADTField");
  default: return QStringLiteral("TField");
  }
}

// Reads only the field definitions of cdsPreparaCampos, never its rows. The fields are added one
// by one, so those before an unexpected column stay in MDataSet. A column name that MDataSet
// already has makes IncluiCampo throw, so a second call with the same query stops at its first
// column.
void TGeralCampos::PreparaCamposSds(const QString& sPfComando, TClientDataSet* MDataSet, bool pJaAberto)
{
  TClientDataSet* cds = Cds(QStringLiteral("cdsPreparaCampos"));
  // With pJaAberto the columns come from cdsPreparaCampos as the caller left it and sPfComando is
  // ignored.
  if (!pJaAberto) {
    cds->Close();
    cds->SetCommandText(sPfComando);
    cds->Open();
  }
  for (int i = 0; i < cds->FieldCount(); ++i) {
    const TFieldDef& def = cds->Fields(i)->Def();
    // Being known to NomeClasseCampo is not enough to be copied: ftTime, ftCurrency, ftBoolean and
    // ftWideMemo have a class name there but no case here, so they end in the dialog.
    switch (def.DataType) {
    case ftInteger:
    case ftSmallint:
    case ftLargeint:
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftBCD:
    case ftFMTBcd:
    case ftTimeStamp:
    case ftDateTime:
    case ftDate:
    case ftFloat:
    case ftBlob:
    case ftMemo:
      // Precision is carried over for the two decimal types only; the others get 0 whatever the
      // query's column reported. The label is left empty.
      IncluiCampo(MDataSet, def.Name, QString(), def.DataType, def.Size, fkData,
                  def.DataType == ftBCD || def.DataType == ftFMTBcd ? def.Precision : 0);
      break;
    default:
      MensagemDlg(QStringLiteral("Campo do tipo [%1] encontrado e não previsto!")
                      .arg(TdmGeralServer::NomeClasseCampo(def.DataType)),
                  mtError, mbOK);
      return;
    }
  }
}

void TdmGeralServer::IncluiCampoInteiroCalculado(TClientDataSet* MDataSet, const QString& Nome, const QString& Rotulo)
{
  IncluiCampo(MDataSet, Nome, Rotulo, ftInteger, 0, fkCalculated);
}

void TdmGeralServer::IncluiCampoLargeIntCalculado(TClientDataSet* MDataSet, const QString& Nome, const QString& Rotulo)
{
  IncluiCampo(MDataSet, Nome, Rotulo, ftLargeint, 0, fkCalculated);
}

// Precisao travels in the field definition, while Mascara is set afterwards on the field that
// IncluiCampo returns.
void TdmGeralServer::IncluiCampoFloatCalculado(TClientDataSet* MDataSet, const QString& Nome, const QString& Mascara,
                                               const QString& Rotulo, int Precisao)
{
  IncluiCampo(MDataSet, Nome, Rotulo, ftFloat, 0, fkCalculated, Precisao)->SetDisplayFormat(Mascara);
}

void TdmGeralServer::IncluiCampoStringCalculado(TClientDataSet* MDataSet, const QString& Nome, const QString& Rotulo,
                                                int Tamanho)
{
  IncluiCampo(MDataSet, Nome, Rotulo, ftString, Tamanho, fkCalculated);
}

void TdmGeralServer::IncluiCampoDataCalculado(TClientDataSet* MDataSet, const QString& Nome, const QString& Rotulo)
{
  IncluiCampo(MDataSet, Nome, Rotulo, ftDate, 0, fkCalculated);
}

// CampoChave is a field of MDataSet; LkCampoChave and LkCampoResultado are fields of LkMDataSet.
// Tamanho sizes the text that the lookup shows.
void TdmGeralServer::IncluiCampoStringLookUp(TClientDataSet* MDataSet, TClientDataSet* LkMDataSet, const QString& Nome,
                                             const QString& Rotulo, const QString& CampoChave,
                                             const QString& LkCampoChave, const QString& LkCampoResultado, int Tamanho)
{
  IncluiCampo(MDataSet, Nome, Rotulo, ftString, Tamanho, fkLookup)
      ->SetLookup(LkMDataSet, CampoChave, LkCampoChave, LkCampoResultado);
}

void TdmGeralServer::IncluiCampoDataSet(TClientDataSet* MDataSet, const QString& Nome, const QString& Rotulo)
{
  // The dataset layer keeps a nested dataset as a structured field.
  IncluiCampo(MDataSet, Nome, Rotulo, ftADT, 0, fkData);
}

// Compares whole names with case: in the list "'CODIGO', NOME" both CODIGO and NOME are found,
// while NOM and nome are not.
bool TdmGeralServer::EncontrouCampo(const QString& lista, const QString& Campo)
{
  // Entries are separated by commas, with or without blanks around them, and may stand
  // between single quotes. An empty entry names no field.
  if (lista.isEmpty() || Campo.trimmed().isEmpty())
    return false;
  for (QStringView sEntrada : QStringView(lista).split(u',')) {
    QString sToken = sEntrada.toString();
    // The quotes go before the trim, so blanks that stood inside them are cut as well: "' NOME '"
    // is read as NOME.
    sToken.remove(u'\'');
    if (sToken.trimmed() == Campo)
      return true;
  }
  return false;
}
