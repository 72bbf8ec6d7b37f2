<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>QMessageBox</name>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>More tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ticked</source>
        <extracomment>A ticked or empty check box of a grid, after its column&apos;s title.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not ticked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TAboutDlg</name>
    <message>
        <source>About Tarvelox</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TCodeEditor</name>
    <message>
        <source>&amp;Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TColumnsModel</name>
    <message>
        <source>Field Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Null</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Primary Key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Increament</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TConvertMiscController</name>
    <message>
        <source>Log File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log files (*.log);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not create log file &quot;%1&quot;: %2, please select another file.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TConvertRowsSelectView</name>
    <message>
        <source>This table has no primary key or unique key to order its rows by: the rows to skip and to convert are counted in the order the server gives them, which another run need not repeat.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(none)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TConvertSessionExecuteController</name>
    <message>
        <source>Converting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DATETIME and DATE values are read as written in the zone %1 (the session&apos;s [SourceDB] SourceTimeZone; the logon names none)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TConvertWizard</name>
    <message>
        <source>The conversion is still running. Stop it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Config Source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Target</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Summary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Source Set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Target Set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Map Items</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View &amp;Last</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TCreateTableDlg</name>
    <message>
        <source>Create Table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Table Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Schema</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Field Type </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Table design</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert Column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ins</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Del</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Indexes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert Index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SQL statements</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch between the form and the statements it gives</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View SQL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View Table Struct</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select the COLUMN you want to delete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select the INDEX you want to delete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Table created.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Table create failed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TCronJobModel</name>
    <message>
        <source>At start-up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Never</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next Run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Command</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The script cannot be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Session file not found: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Type: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, Incremental Column: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Type: Replicate (continuous)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continuous (starts: %1)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TDBObjectView</name>
    <message>
        <source>View Table Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create New Table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drop Table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View Table Struct</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select a table.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drop table %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Views</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TDBToMongoInfoDlg</name>
    <message>
        <source>Database Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy the whole text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server information pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the servers&apos; versions ...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TDBToMongoLogonForm</name>
    <message>
        <source>Tarvelox Logon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Servers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (Source)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mongo (Target)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please log on to source %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please log on to MongoDB</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TDestMongoCollectionListDlg</name>
    <message>
        <source>Existing &amp;collections of the target database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Collections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each collection is filled anew: its documents are replaced by the table&apos;s rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table&apos;s rows are added to the documents the collection holds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Decimals As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>auto: up to 15 digits as double, wider as Decimal128; double: every such column as double; decimal128: every such column as Decimal128</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Binary As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>auto: BLOBs and BIT(n) as binary data, BINARY and VARBINARY as hexadecimal text; hex: every binary column as hexadecimal text; binary: every binary column as binary data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upsert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each row replaces the collection&apos;s document with its _id, or is added when there is none: run again, it brings the collection up to date without duplicates. A table going to a collection to be created sends its primary key to _id; for an existing collection, map a column to _id with Fields...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TDocumentPreviewController</name>
    <message numerus="yes">
        <source>Preview reads the first %n rows and shows them as the run will write them. Nothing is written.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Reading the first rows...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No preview: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1: %n rows read, as the run will write them (Extended JSON, each value with its type). Nothing was written.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>A document that cannot be shown: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The source gives no rows.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The preview ended early: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TEmbedGridController</name>
    <message>
        <source>The embedded table %1 needs a field to go into.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The field %1 of the embedded table %2 is named like a column of the table: please name the field otherwise.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The tables %1 and %2 are both embedded into the field %3: please name one of the fields otherwise.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The embedded table %1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please choose the embedded table whose fields to map.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table %1 has no columns, or does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fields of the embedded &amp;table %1 in the field %2:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please tick at least one column.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please name the field of the column %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please choose the table whose documents embed the rows.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TEmbedGridModel</name>
    <message>
        <source>array</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sub-document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Foreign key %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Columns of this table = columns of the embedded table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Embed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Join</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Field</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TEmbedJoinDlg</name>
    <message>
        <source>Join by Hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows of a table that no foreign key joins to this one: name the table and the columns that join them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Join (this table = embedded table)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>id = order_id, ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Kind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Field</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the table&apos;s name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please name the table to embed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please name the join: a column of this table, &quot;=&quot;, a column of the embedded table; pairs separated by commas.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The join &quot;%1&quot; is not of the form &quot;column = column&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TEmbedKindDelegate</name>
    <message>
        <source>Kind</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TEngineTexts</name>
    <message>
        <source>Start Convert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End Convert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ConvertSessionExecutor.Convert %1 Exception</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please close data file if it is opened in other application.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total Convert Records: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total %1 tables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Converted %1 tables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Succeeded %1 tables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed (partly) %1 tables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed (partly) tables:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Item on index: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dry run: every row is read and checked; nothing is written to the target.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dry run: %1 rows read, %2 would be written, %3 would be rejected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run was stopped: the %1 rows written so far stay in the target %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run was stopped: the %1 rows written so far stay in the target.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run was stopped: the load was discarded; the target %1 is unchanged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run was stopped: the load was discarded; the target is unchanged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify %1: verified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify %1: not verified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify %1: differences found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify %1: the check failed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows read: %1 = written %2 + rejected %3 + outcome unknown %4 + skipped %5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On record index %1, %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On record index %1, Please see the Bad File: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please see the Bad File: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Value Error, at  Row %1, Col: %2 [%3], Value: %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write Data Error, at:  Row %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Col: %1  Value: %2  Length: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outcome unknown: the connection to the destination broke while %1 rows were on their way; the server may or may not have stored them. They are in the bad-row file &quot;%2&quot;, marked &quot;outcome unknown&quot;. The item ends here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; cannot be stored exactly as a double (DecimalAs=double)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; cannot be stored exactly as Decimal128: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; not written: FerretDB %2 cannot store Decimal128 values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NumberLong(%1) does not fit 64 bits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no hexadecimal text of bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a value of %1 bytes is larger than a document can be (%2 bytes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON value expected: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: Skip rows (%1) &gt;= Total rows (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SkipRows must be 0 or more, not %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LoadRows must be 0 or more, not %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index %1 created on %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index %1 created on %2 (unique)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index %1 not created: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index %1 not created: its column %2 is not converted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Indexes not created: the rows made no collection to hold them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write the bad-row file &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot close the bad-row file &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The bad-row file &quot;%1&quot; is in use by another run; this run writes &quot;%2&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 records,</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 records / %2 records</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 tables / %2 tables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Elapsed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remaining: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 rows can not convert.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error, please see log.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total Records: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Converting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Partly</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume: a Replace run starts again from the first row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume: an incremental run starts again from its mark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume: only a run of one table appending or upserting resumes; it starts again from the first row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume: the last run of %1 completed; nothing to resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume: no progress of an earlier run of %1 in %2, every row is read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume: %1 starts again from the first row, no row of the last run having been acknowledged; a row whose _id is already stored counts as written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume: %1 continues after the key %2 (hexadecimal values) that the last run&apos;s rows reached; a row whose _id is already stored counts as written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume: the session appends without a column going to _id, so the rows on their way when the last run broke off could be stored twice; map the key to _id, or run without Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The progress of the run cannot be recorded: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only a MySQL source written into a MongoDB collection can be verified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run read a window of rows (LoadRowsType=Part), which is no range of the source that can be counted again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documents without a source row are not counted: several tables fill %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documents in %1 without a source row: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Documents in %1 without a source row: %2 (rows deleted from the source stay in the collection: Append and Upsert runs remove no documents)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source rows in the run&apos;s range: %1 counted, %2 read; their documents in %3: %4, missing: %5 (the collection holds %6 documents)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample: %1 rows compared field by field (seed %2), %3 differ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample: %1 rows compared field by field (seed %2), %3 differ, %4 without their document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Difference: the range counted %1 rows but %2 were read: the source changed during the check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Difference: _id %1: the source row has no document in %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Difference: _id %1: %2 source rows have the same _id; one document holds one of them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Difference: _id %1, field %2: source %3, target %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No column goes to _id: a source row cannot be found in %1, so no sample is compared and documents without a source row are not counted; only counts are compared</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source rows in the run&apos;s range: %1; documents in %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A dry run writes nothing, and documents of other runs cannot be told from the run&apos;s own: the collection is not checked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source rows in the run&apos;s range: %1; rows the run wrote: %2 (the collection may hold documents of earlier runs, which cannot be told apart)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify: the rows of the source cannot be counted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB: %1, Table: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From : %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To : %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not load session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not save session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not via ini login database %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not via cmd login database %1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not use SSH tunneling: bing listen port error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read the server&apos;s host key: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot create an SSH session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read the private key %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot check the host key of server %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot store the host key in %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Command &quot;%1&quot; failed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>environment variable %1 is not set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The program is closing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid argument to date decode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid argument to date encode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write file &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot create &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write file &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot make &quot;%1&quot; private: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot create &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not find class type: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cast Error: TObject to %1, Real type: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid boolean value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot create pipe: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run command: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the password &quot;env:&quot; names no environment variable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write the bad-row file &quot;%1&quot;: %2; nor in its place &quot;%3&quot;: %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The convert item has no source or destination options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The source options have no data reader</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The destination options have no data writer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the table has no primary or unique key to order its rows by, so SkipRows and LoadRows count rows in the server&apos;s order, which another run need not repeat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ReadColumnCount: %1 &gt; WriteColumnCount: %2, SourceOptions.SelectedColumnCount: %3, SourceOptions.OriginColumnCount: %4.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TConvertSessionExecutor.SetSession: not a convert session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TConvertSessionExecutor.Execute: no session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cast Error: TObject to %1, Real type: nil</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In TConvertSessionExecutor.Execute, %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In TConvertSessionExecutor verify %1, %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total %1 collections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total %1 files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Converted %1 collections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Converted %1 files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Succeeded %1 collections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Succeeded %1 files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed (partly) %1 collections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed (partly) %1 files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed (partly) collections:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed (partly) files:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ConvertSessionExecutor.Convert ConvertSession.ConfigOne(%1) Exception</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In ConvertSession.ConfigOne(%1), %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In %1, %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Converted %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Succeeded %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed (partly) %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed (partly) %1:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Row %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DataWriter class %1 cannot create the index %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DataWriter class %1 cannot make a dry run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List index out of bounds (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The converter has no convert item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; not written: servers before MongoDB 3.4 cannot store Decimal128 values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Value Error, at %1, Col: %2 [%3], Value: %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TGridDataConverter.Finish DataWriter.AbortWork: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read Data Error, at: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Value Error, at %1, Col: %2 [%3], Value: %4... (%5 bytes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write Data Error, at: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Col: %1  Value: %2... (%3 bytes)  Length: %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Would be rejected: %1 row: %2 (first at%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Would be rejected: %1 rows: %2 (first at%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maxinum error count (%1) exceeded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 records</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Elapsed: %1.  %2 rows can not convert.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The outputer has no status to attach to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>this window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>resume=1: a Replace run starts again from the first row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>resume=1: an incremental run starts again from its mark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>resume=1: only a run of one table appending or upserting resumes; it starts again from the first row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>resume=1: the last run of %1 completed; nothing to resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>resume=1: no progress of an earlier run of %1 in %2, every row is read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>resume=1: the session appends without a column going to _id, so the rows on their way when the last run broke off could be stored twice; map the key to _id, or run without resume=1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>resume=1: the session appends without a column going to _id, so the rows on their way when the last run broke off could be stored twice; map the key to _id, or run without Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume: the session appends without a column going to _id, so the rows on their way when the last run broke off could be stored twice; map the key to _id, or run without resume=1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>resume=1: %1 starts again from the first row, no row of the last run having been acknowledged; a row whose _id is already stored counts as written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>resume=1: %1 continues after the key %2 (hexadecimal values) that the last run&apos;s rows reached; a row whose _id is already stored counts as written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>resume=1: %1 starts again from the first row, no row of the last run having been acknowledged%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>resume=1: %1 continues after the key %2 (hexadecimal values) that the last run&apos;s rows reached%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume: %1 starts again from the first row, no row of the last run having been acknowledged%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume: %1 continues after the key %2 (hexadecimal values) that the last run&apos;s rows reached%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open log file &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write log file &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid GUID value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to write data to stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BSON key contains a NUL character</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date value out of range &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsupported variant type %1 &quot;%2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BSON document nested too deeply at &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No supported interface found on object &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unexpected end of stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More BSON data than declared</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid UTF-8 text at offset %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid BSON string length at offset %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BSON string incorrectly terminated at offset %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Less BSON data than declared</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid BSON boolean value %1 at offset %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Implemented</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown BSON element type %1 at offset %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BSON document nested too deeply at offset %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid BSON binary length at offset %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unexpected UUID length (%1) at offset %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown BSON binary type %1 at offset %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unexpected BSON array index key: &quot;%1&quot;&lt;&gt;&quot;%2&quot; at offset %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More BSON array data than declared at offset %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Less BSON array data than declared at offset %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not implemented</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BSON element value cut short</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid BSON length %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BSON cstring not terminated</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown BSON element type %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bytes that frame no BSON document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BSON key not terminated</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BSON element beyond its document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BSON document steps close more than they open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BSON document steps open more than they close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BSON builder: embedded document needs key at index %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BSON builder: last key is missing value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More data than one BSON document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid Decimal128 value: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON ISODate misspelled%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON true misspelled%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON false misspelled%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON null misspelled%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON Date misspelled%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON Unrecognized value type%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON HexData misspelled%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON HexData needs the subtype 0%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON HexData needs its bytes in quotes%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON HexData needs hexadecimal digits%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON regular expression not closed%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON %1 misspelled%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON ObjectId needs 24 hexadecimal digits%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON NumberDecimal needs a decimal number%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON %1 needs an integer of 32 bits%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON %1 needs an integer%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON doesn&apos;t define an object, &quot;{&quot; expected.%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON with %1 objects or arrays not closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON element not delimited by comma%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON nested too deeply%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON key contains a NUL character: &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON key, value not separated by colon%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON text is not valid UTF-8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON with unexpected data past end #%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON Unknown escape sequence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JSON Invalid espace sequence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Document nested too deeply%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VarArray: multi-dimensional arrays not supported%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VarByRef: not implemented%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No supported interface found on object%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsupported variant type %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWire: failed to authenticate as &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWire: logout failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1=%2 in %3: %4 expected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1=%2 in %3: auto, double or decimal128 expected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1=%2 in %3: auto, hex or binary expected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LeaseStale=0 in %1: at least 1 second expected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1=%2 in %3: a whole number of seconds from 0 to 86400 expected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The destination options need the MongoDB object factory to read the fields of the collection %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The item map has no source or destination set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid class typecast: %1 is not TMongoCollectionDestOptions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>servers before MongoDB 3.4 cannot store Decimal128 values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FerretDB %1 cannot store Decimal128 values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWire: failed to connect to &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid IPv4 address: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWire: not connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hash computation failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HMAC computation failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PBKDF2 computation failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No random bytes available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TMongoDictionary: no connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TMongoInsertBatch: the message holds no document %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 UTC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a %1 run on host %2 (pid %3, run %4) started %5, last heartbeat %6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server did not answer with the claim on %1 in %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped while waiting for the collection %1, which is in use by another run: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The collection %1 is in use by another run: %2 (its claim is in %3; LeaseWait %4 s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not via %1 login database %2. %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; is not a number of seconds (0 or more)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[%1] ConnectTimeout: &apos;%2&apos; is not a number of seconds (0 or more)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[%1] ReplyTimeout: &apos;%2&apos; is not a number of seconds (0 or more)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Supported: db.&lt;collection&gt;.find(query, projection) with .sort({...}), .skip(n), .limit(n) and .count(); findOne, count, countDocuments, estimatedDocumentCount, distinct, aggregate([...]), stats, insertOne, insertMany, updateOne, updateMany, deleteOne, deleteMany and drop on a collection; db.getCollectionNames(), db.stats() and db.runCommand({...}); db.getCollection(&quot;&lt;name&gt;&quot;) or db[&quot;&lt;name&gt;&quot;] for any collection name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: the arguments of %1 cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: the arguments of %1() cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: after &quot;db.%1&quot; comes &quot;%2(&quot;: &quot;%3&quot; is not a supported collection method.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: %1() needs the update ({$set: {...}} or a pipeline [...]).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: %1() needs update operators such as {$set: {...}}; a document without them would replace whole documents.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: argument 2 of %1() should be an update document ({$set: {...}}) or a pipeline ([...]).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: %1() takes no argument, the text gives %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: %1() takes no arguments, the text gives %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: %1() takes %2 argument, the text gives %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: %1() takes %2 arguments, the text gives %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: %1() needs a projection document.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: argument %1 of %2() should be a projection document ({...}).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: %1() needs an options document.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: argument %1 of %2() should be an options document ({...}).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: %1() needs a scale or an options document.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: argument %1 of %2() should be a scale or an options document ({...}).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: %1() needs the document to insert.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: argument %1 of %2() should be the document to insert ({...}).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: %1() needs a query document.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: argument %1 of %2() should be a query document ({...}).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: after &quot;db.&quot; comes &quot;%1(&quot;: &quot;%2&quot; is not a supported database method.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: %1() needs the command document.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: argument %1 of %2() should be the command document ({...}).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: %1() needs %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: argument %1 of %2() should be %3 ({...}).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: .%1() takes a whole number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: after %1 a comma or &quot;)&quot; should follow.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: the text is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: %1 does not begin with &quot;db.&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: after %1 a collection name in quotes and &quot;]&quot; should follow.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: %1 names a collection but calls no method on it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: %1 should go on with a collection name or a method.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: after %1 a collection name or a method should follow.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: getCollection() takes the collection name in quotes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: after &quot;%1&quot; the text goes on with &quot;%2...&quot;; one statement is run at a time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: after &quot;%1&quot; the text goes on with &quot;%2&quot;; one statement is run at a time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: distinct() takes the field name in quotes first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: aggregate() takes the pipeline as an array of stage documents ([{...}, ...]).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: insertMany() takes the documents to insert as an array ([{...}, ...]).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: runCommand() needs a command: the document is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: after %1 comes .%2: nothing may follow %3() but .pretty() or .toArray().</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: after %1 comes .%2: nothing may follow %3()%4.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: after %1 a call such as .limit(n) should follow.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: .%1() takes one number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: .skip() takes a number from 0 to 2147483647.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: .sort() takes a sort document such as {name: 1}.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: .count() takes true or false.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot run the query text: after &quot;%1&quot; comes .%2(): after find() only .sort(), .skip(), .limit(), .count(), .pretty() and .toArray() are supported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server cannot rename collections: the collection %1 is dropped before the new rows are loaded, and a run that fails leaves it with part of them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new rows could not take the place of the collection %1, which is kept as it was; they are in the collection %2, which the next run into it drops: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection broke while the new rows took the place of the collection %1: either they did (%2 holds them) or the old collection is kept and they are in the collection %3: %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The collection %1 was missing after a run that stopped while it replaced it: its old collection %2 takes its name again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The collection %1, kept by a run into %2 that stopped after its new rows took the place of the old ones, is dropped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The collection %1, loaded by a run into %2 that stopped before it completed, is dropped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The collection %1 that this run loaded the %2 new rows into is gone (something else dropped it): the outcome of its rows is unknown; the collection %3 is kept as it was.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server cannot replace a collection in one step: %1 is renamed %2 just before the new rows take its name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection broke while the collection %1 was renamed %2: it is under one of the two names; the next run into it renames it back. The new rows are in the collection %3: %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The collection %1: the old collection takes its name again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The collection %1: the old collection stays as %2, which the next run into it renames back (%3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new rows could not take the place of the collection %1: the old collection takes its name again; the new rows are in %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new rows could not take the place of the collection %1: the old collection stays as %2, which the next run into it renames back (%3); the new rows are in %4: %5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new rows took the place of the collection %1, but its old collection %2 could not be dropped; the next run into it drops it (%3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run did not complete: the collection %1 is kept as it was; the %2 rows this run wrote were dropped with the collection %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run did not complete: the collection %1 is kept as it was; the rows of this run stay in the collection %2, which the next run into it drops (%3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The row has no _id value: Upsert replaces documents by their _id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An upsert statement too short to hold its document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1... (%2 bytes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify: the writer of %1 has no connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify: the count of %1 gave no number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify: no column goes to _id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWire: invalid response</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWire: message of %1 bytes is too large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWire: response aborted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWire: ReadMsg called on not queued requestID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWire: invalid response: a reply of %1 bytes is larger than the server&apos;s limit of %2 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWire: unexpected response, requestID:%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWire.Get: cursor not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWire.Get: no documents returned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWire.Get: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unspecified error with &quot;%1&quot; (code %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unspecified error with &quot;%1&quot;%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Command &quot;%1&quot; failed: %2 (code %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWire.Insert: Doc required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWire.Query: no documents returned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWire.Query: cursor not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWire.Query: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWireQuery.Next: Doc required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWire: invalid response: the server reported write errors for rows the message of %1 rows does not hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The destination field &quot;%1&quot; is named twice (&quot;/&quot; becomes &quot;_&quot;): one of its values would be lost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The destination field list %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The collection %1 is in use by another run: %2 (its claim is in %3; the parts of a split run and a run that is not split do not fill one collection together)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upsert into the collection %1 needs a column that goes to the field _id: it replaces documents by their _id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server did not answer with the claim on %1 (part %2) in %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped while waiting for the collection %1 (part %2), which is in use by another run: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The collection %1 (part %2) is in use by another run: %3 (its claim is in %4; LeaseWait %5 s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The claim of %1 on the collection %2 in %3 is taken over: its process is gone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The claim of %1 on the collection %2 (part %3) in %4 is taken over: its process is gone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The claim of %1 on the collection %2 in %3 is taken over: it had no heartbeat for %4 s.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The claim of %1 on the collection %2 (part %3) in %4 is taken over: it had no heartbeat for %5 s.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The claim of this run on the collection %1 in %2 could not be given up; it goes stale after LeaseStale seconds (%3).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new rows do not take the place of the collection %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The index %1 could not be created on the collection %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upsert needs a server that takes OP_MSG (MongoDB 3.6 or later)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Command &quot;update&quot; failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Command &quot;insert&quot; failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(%1 of %2 rows rejected)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TMongoWriter: the value of the field &quot;%1&quot; of row %2 is gone from its document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TMongoWriter: the value of the field &quot;%1&quot; of row %2 is not in the message as written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The MongoDB writers have no logon to copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writer %1 of %2 (the session&apos;s Writers) could not log on to MongoDB: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A writer lost its connection: the rows of this run do not take the place of the collection %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS receive failed%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS receive failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS send failed%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS send failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS set-up failed%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS set-up failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS certificate authorities could not be loaded%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS certificate authorities could not be loaded from %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS certificate authorities could not be loaded%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS certificate authorities could not be loaded from %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS handshake failed: no answer within the connect time-out (%1 ms)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS certificate verification failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS handshake failed%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TLS handshake failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The dictionary has no connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TDBDictionary.GetDBFieldTypes: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TDBDictionary.GetTableInfo: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Class: %1 Should implement GetStringToDateFunction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not via ini login database %1. At SSH connect: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not find class type: U%1.T%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From Table: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From Query: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From Query: %1   ......   %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The source options need the source object factory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The source has no preview: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TDBTableStruct: no source object factory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TDBTableStruct.FillStruct, GetFieldDBTypes: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TMysqlDBDictionary.GetDBFieldTypes: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TDBTableStruct.FillStruct, DBType: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>partition_bounds=%1: span or values expected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TMysqlDBDictionary.GetTableInfo: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[%1] ReadTimeout: &apos;%2&apos; is not a number of seconds (0 or more)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[%1] WriteTimeout: &apos;%2&apos; is not a number of seconds (0 or more)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[%1] SourceTimeZone: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The key of a row of %1 is not known; run the query again before changing that row.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The row where %1 is no longer in %2; no change was saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ApplyRowChanges: rollback failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown SSH error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot create the tunnel&apos;s pipe: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The host key of server %1 has changed: the server offers the %2 key with fingerprint %3, which differs from the key stored in %4. Remove the old entry only when the change is expected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The authenticity of server %1 can not be verified: its host key is unknown (%2, fingerprint %3, %4 bits)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The host key of server %1 was not accepted (%2, fingerprint %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SSH authentication of user %1 failed: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List index out of bounds (0)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid class typecast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TSourceSchemaOptions: no source object factory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List index out of bounds (1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The embedding %1 names the table %2, which has no columns or does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table %1 has no primary key or unique key of non-null columns: its rows cannot embed the rows of other tables, which are read along that key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table %1 has no primary key or unique key of non-null columns: a split run (partition=) cannot divide its rows between the parts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Out of memory while creating a MySQL connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The column %1 of type %2 has a value that is no key: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run sql error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TUniDBReader needs a TUniConnection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TUniDBReader: no connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The statement returns no rows to read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The statement returns no value: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The key column %1 is not read by: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The key %1 has not the %2 columns of %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The key %1 is no hexadecimal text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TUniDBReader: a row key without its values&apos; lengths</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table %1 has fewer rows than it had a moment ago: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Partition %1 of %2: every row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Partition %1 of %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Column %1: %2 dates with a month or day of 0 were kept as the source&apos;s text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query is nil</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query is not active</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query is end</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown metadata kind: Indexes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown metadata kind: IndexColumns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown metadata kind: Columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown metadata kind: Tables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TUniQuery: no connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query does not return a result: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The statement cannot be counted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The row count is no number: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TUniScript: no connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its %1 (%2 bytes at offset %3 of %4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event holds no number where its %1 should be</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No table map was read before these rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log holds compressed events (at %1): log_bin_compress must be OFF, since they are not read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log holds MySQL&apos;s events (type %1 at %2): only MariaDB&apos;s binary log can be followed yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log holds an XA transaction (at %1), which is not followed yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server&apos;s binary log says that changes were lost (an incident at %1): the copy cannot follow it exactly</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log is encrypted (at %1), and encrypted events are not read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its binary log version (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its server version (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log was written by MySQL %1: only MariaDB&apos;s binary log can be followed yet (MySQL&apos;s binary JSON, partial JSON updates and compressed transactions are not read)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its creation time (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its header length (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log&apos;s events have headers of %1 bytes (19 are read)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its rotate position (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its GTID sequence number (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its GTID domain (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its GTID flags (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log holds an XA transaction (GTID %1 at %2), which is not followed yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its commit id (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its GTID count (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its GTID server (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its thread id and time (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its schema length (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its error code (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its status length (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its query post-header (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its status variables (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its schema end (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server logged a change as its statement, not as the rows it changed (binlog_format must be ROW for every session that writes the tables; at %1): %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its table id (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server logged the table %1 without naming its columns (at %2): binlog_row_metadata must be FULL for every session that writes it, so that the log names each column and the key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its rows flags (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its extra data length (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its extra data (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log has rows of a table it did not describe (table id %1 at %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event holds no number where its column count should be</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its column count (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log&apos;s rows of %1 have %2 columns where its table map has %3 (at %4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its columns bitmap (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its columns bitmap after (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server logged a row insert of %1 without all its columns (%2 is missing; at %3): binlog_row_image must be FULL for every session that writes it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server logged a row update of %1 without all its columns (%2 is missing; at %3): binlog_row_image must be FULL for every session that writes it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server logged a row delete of %1 without all its columns (%2 is missing; at %3): binlog_row_image must be FULL for every session that writes it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server logged a row change of %1 without all its columns (%2 is missing; at %3): binlog_row_image must be FULL for every session that writes it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no GTID position (domain-server-sequence, comma separated)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; names the domain %2 twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its null bitmap (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its TIME fraction (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its string length (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its BLOB length (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its INET6 or UUID (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log has no transaction boundary at %1, where the snapshot stands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot start a consistent snapshot: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server names no binary log position for the snapshot: it writes no binary log (log_bin must be ON)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read the snapshot&apos;s binary log position: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No binary log file to start reading from</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot log on to read the binary log of %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server %1 is MySQL %2: only MariaDB&apos;s binary log can be followed yet (MySQL&apos;s binary JSON, partial JSON updates and compressed transactions are not read)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server %1 has no setting %2 (%3): MariaDB 10.5 or later is needed, since %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server&apos;s %1 is %2: it must be ON, since %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server&apos;s %1 is %2: it must be OFF, since %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server&apos;s %1 is %2: it must be %3, since %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user %1 lacks the privilege BINLOG MONITOR, which reading the binary log needs (grant REPLICATION SLAVE, BINLOG MONITOR, SELECT): %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read the binary log&apos;s state from the server: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot prepare the binary log stream: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot start reading the binary log: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot start reading the binary log at the GTID position &apos;%1&apos;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot start reading the binary log at %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot start reading the binary log at the GTID position &apos;%1&apos;: the server ended the stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot start reading the binary log at %1: the server ended the stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log stream is not open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read the binary log (started at the GTID position &apos;%1&apos;): %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read the binary log (started at %1): %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read the binary log (started at the GTID position &apos;%1&apos;): the server ended the stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read the binary log (started at %1): the server ended the stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server sent a damaged binary log event (%1 bytes where its header says %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A binary log event failed its checksum (type %1, ending at %2): the stream was damaged on its way</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot %1: the server ended the stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user %1 lacks the privilege REPLICATION SLAVE, which reading the binary log needs (grant REPLICATION SLAVE, BINLOG MONITOR, SELECT): %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user %1 lacks the privilege REPLICATION SLAVE, which reading the binary log needs (grant REPLICATION SLAVE, BINLOG MONITOR, SELECT): the server ended the stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server no longer has the binary log at %1 (it has no binary log files): %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server no longer has the binary log at %1 (it has no binary log files): the server ended the stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server no longer has the binary log at %1 (the first file it has is %2): %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server no longer has the binary log at %1 (the first file it has is %2): the server ended the stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event holds no number where its default charset should be</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its default charset (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event holds no number where its charset column should be</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its charset column (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event holds no number where its column charset should be</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its column charset (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event holds no number where its member count should be</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its member count (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event holds no number where its member length should be</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its member length (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its FLOAT metadata (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its DOUBLE metadata (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its DECIMAL precision (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its DECIMAL scale (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its BIT metadata (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its TIME metadata (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its DATETIME metadata (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its TIMESTAMP metadata (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its VARCHAR metadata (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its CHAR metadata (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its ENUM metadata (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its BLOB metadata (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its GEOMETRY metadata (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The column %1 holds MySQL&apos;s binary JSON, which is not read yet: only MariaDB&apos;s binary log can be followed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log holds a column of type %1, which is not read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log gives a time column %1 digits of fraction (6 at most)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log gives a DECIMAL column %1 digits, %2 after the point</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The character set %1 (collation %2) cannot be converted to UTF-8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A value of the character set %1 cannot be converted to UTF-8 (at byte %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its table map flags (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its schema name length (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its schema name (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its schema name end (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its table name length (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its table name (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its table name end (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table map of %1 names %2 columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its column types (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its column metadata (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event holds no number where its metadata length should be</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its metadata length (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its optional metadata type (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its optional metadata (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event holds no number where its optional metadata length should be</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its optional metadata length (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its column name (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event holds no number where its column name length should be</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its column name length (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event holds no number where its key column should be</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its key column (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event holds no number where its key prefix should be</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its key prefix (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table map of %1 names a key column that it does not have</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table %1 is declared differently from the rows the binary log holds for it (%2): it was changed after they were written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table %1 of the binary log&apos;s rows is not in the source&apos;s catalogue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table %1 is declared differently from the rows the binary log holds for it (%2 columns logged, %3 declared): it was changed after they were written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table %1 is declared differently from the rows the binary log holds for it (column %2 is %3 in the log, %4 in the catalogue): it was changed after they were written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table %1 is declared differently from the rows the binary log holds for it (the column %2 is declared %3 but logged as %4): it was changed after they were written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TTableCreator.Build: no table info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TTableCreator.Execute: no SQL executor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot find the running program: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid class typecast: %1 is not %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TConvertSessionSaveLoadAgent: no session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ConvertType: %1, SourceType: %2, DestType: %3, SourceStoreType: %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TDBConvertObjectFactory: no source connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not find class type: UUniDBReader.TUniDBReader</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>names the field &quot;%1&quot; twice (&quot;/&quot; becomes &quot;_&quot;): one of its values would be lost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>names the field &quot;%1&quot; both as a value and as the document of &quot;%2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>names the field &quot;%1&quot;, whose path has an empty part (a dot at its start or end, or two side by side)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>names the field &quot;%1&quot;, whose part &quot;%2&quot; starts with &quot;$&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The embedding %1 has no field name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The embedding %1 has the field name %2, which may neither start with $ nor hold a dot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The embedding %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The embedding %1 has the kind %2, which is neither OneToMany nor ManyToOne</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The embedding %1 names no table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The embedding %1 names no join columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The embedding %1 has a join without a column on either side</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The embedding %1 names %2 fields for %3 columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The embedding %1 maps the column %2 to a field that has no field name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The embedding %1 maps the column %2 to a field that has the field name %3, which may neither start with $ nor hold a dot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The embedding %1 maps the column %2 to a field that %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The embedding %1 names the field %2 twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The embedding %1 embeds the rows of more than one table one level down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The embedding %1 embeds further rows: embedded rows nest two levels at most</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>has no field name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>has the field name %1, which may neither start with $ nor hold a dot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The embedding %1 is named twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TNToNItemMapOptions.GetOriginIndex(%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TNToNItemMapOptions.SelectItem: the source is no set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The batch-file creator has no dialog: batch files are made from the window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DES is not available: OpenSSL&apos;s legacy provider cannot be loaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DES cannot be initialised</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DES cannot transform the data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MD5 is not available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: the last char is NULL char.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error: not a Hex String</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key %1 has the value &quot;%2&quot;; it must be a whole number from %3 to %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key %1 is missing or empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key  or %1 is missing or empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key DestFields has the value &quot;%1&quot;, which %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key FieldsMaps has the value &quot;%1&quot;, which %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key LoadType has the value &quot;%1&quot;, but the field map (FieldsMaps) of the table(s) %2 sends no column to the field _id: Upsert replaces documents by their _id; map a column to _id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key CollectionMaps has the value &quot;%1&quot;, which cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key LoadType has the value &quot;%1&quot;, but no column of the item &quot;%2&quot; goes to the field _id (DestFields &quot;%3&quot;): Upsert replaces documents by their _id; map a column to _id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key IncrementalColumn has the value &quot;%1&quot;, but only a session of one table reads incrementally</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key IncrementalColumn has the value &quot;%1&quot;, but the key LoadType has the value &quot;%2&quot;: an incremental run reads the rows at its mark again, which only Upsert writes without duplicates; set LoadType=Upsert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it cannot be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is no INI text: a NUL byte at offset %1 (a damaged file, or one saved as UTF-16)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it has no [Convert] section</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key ConvertType has the value &quot;%1&quot;, which names no convert kind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not create Session file &quot;%1&quot;: %2, please select another file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please choose/enter Sessoin file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not create Session file &quot;%1&quot;: Cannot open file &quot;%2&quot;: %3, please select another file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not create Session file &quot;%1&quot;: Cannot write file &quot;%2&quot;: %3, please select another file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The session manager has no dialogs: sessions are saved from the window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TConvertSessionObjectFactory.%1 Error ConvertTypeOptions: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TConvertSessionObjectFactory.%1 TryGetValue False Error %2/ClassType: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TConvertSessionObjectFactory.%1 Result Empty Error %2/ClassType: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not find class type: UConvertSessionExecutor.TConvertSessionExecutor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not find class type: ULogConvertOutputer.TLogConvertOutputer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot copy &quot;%1&quot; to &quot;%2.bak&quot;: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The value %1 of the column %2 cannot be kept as a mark: it has blanks around it or a line break</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid regular expression %1 at %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no time zone: give an IANA name such as Europe/Berlin, or an offset such as +02:00</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify: the source has no reader</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To Collection: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Command &quot;insert&quot; failed: document of %1 bytes is larger than the server&apos;s limit of %2 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its schema (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its fraction (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its integer (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its string (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event holds no number where its charset should be</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its charset (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log event ends inside its member (%1 bytes at offset %2 of %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify %1: not verified, stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not verified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not verified, stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Differs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No indexes created: the rows of a query come from no one table whose indexes could be carried over (the collection keeps the unique index on _id that every collection has)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dry run: %1 %2 read, %3 would be written, %4 would be rejected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run was stopped: the %1 rows written so far stays in the target.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run was stopped: the %1 rows written so far stays in the target %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run was stopped: the %1 %2 written so far stays in the target.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run was stopped: the %1 %2 written so far stays in the target %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run was stopped: the %1 %2 written so far stay in the target.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run was stopped: the %1 %2 written so far stay in the target %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DataReader class %1 has no embedded rows in column %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DataWriter class %1 cannot store the embedded rows of column %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The column %1 holds embedded rows, which %2 cannot store</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outcome unknown: the connection to the destination broke while 1 row was on their way; the server may or may not have stored them. They are in the bad-row file &quot;%1&quot;, marked &quot;outcome unknown&quot;. The item ends here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Elapsed: %1.  %2 %3 can not convert.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2 can not convert.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incremental column %1: full=1, every row is read (the mark %2 is not used)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incremental column %1: full=1, every row is read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incremental column %1: mark read %2, rows with %3 &gt;= %4 are read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incremental column %1: no mark in %2, every row is read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incremental column %1: the run did not complete, its mark is not kept</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incremental column %1: no row has a value, no mark stored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incremental column %1: mark stored %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the embedded rows of %1 read so far take %2 bytes, larger than a document can be (%3 bytes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Embedded field %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The embedded rows do not say what they hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run did not complete: the collection %1 is kept as it was; the %2 rows this run wrote was dropped with the collection %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run did not complete: the collection %1 is kept as it was; the %2 %3 this run wrote was dropped with the collection %4.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The run did not complete: the collection %1 is kept as it was; the %2 %3 this run wrote were dropped with the collection %4.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source rows in the run&apos;s range: %1 counted, %2 read; their documents in %3: %4, missing: %5 (the collection holds %6 %7)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample: %1 %2 compared field by field (seed %3), %4 differ, %5 without their document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample: %1 %2 compared field by field (seed %3), %4 differ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Difference: the range counted %1 %2 but %3 were read: the source changed during the check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoWire: invalid response: the server reported write errors for rows the message of %1 %2 does not hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Column %1: %2 dates with a fraction of a second finer than a millisecond were cut to milliseconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TEmbeddedRows: the embedded rows of row %1 of the range were read already</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TEmbeddedRows: no nested rows here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[SourceDB] SourceTimeZone: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TUniDBReader: the column %1 has no embedded rows to read here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UpdateBatchSize=%1 in %2: a whole number of statements from 1 to %3 expected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an %1 run on host %2 (pid %3, run %4) started %5, last heartbeat %6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another run took over this run&apos;s claim on the collection %1 (in %2): %3; this run writes no more into it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This run&apos;s claim on the collection %1 was removed from %2: this run writes no more into it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The heartbeat of this run&apos;s claim on the collection %1 (in %2) has not reached the server for %3 s (LeaseStale %4 s): another run may take the claim over, so this run writes no more into it (%5)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The heartbeat of this run&apos;s claim on the collection %1 could not log on to MongoDB: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The command %1 holds %2 statements in &quot;%3&quot;, but FerretDB %4 never answers one of more than %5: send them in several commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2 of %3 rows rejected)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>partition=%1: a part K/N with 1 &lt;= K &lt;= N expected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: a part K/N with 1 &lt;= K &lt;= N expected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Command &quot;delete&quot; failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The row has no _id value: its key columns are NULL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server %1 names no binary log of its own (SHOW MASTER STATUS is empty): it must write one (start it with --log-bin)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot start reading the binary log at the log&apos;s end: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot start reading the binary log at the log&apos;s end: the server ended the stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read the binary log (started at the log&apos;s end): %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read the binary log (started at the log&apos;s end): the server ended the stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The replication checkpoint has no %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The replication checkpoint&apos;s %1 is no number: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The replication checkpoint names no binary log file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The replication checkpoint&apos;s DecimalAs or BinaryAs is none of their kinds: %1, %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The replication checkpoint has no %1Schema</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The replication checkpoint has no %1Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The replication checkpoint has no %1Collection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The replication checkpoint has no %1Columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The replication checkpoint has no %1Fields</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The replication checkpoint has no %1FieldTypes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The replication checkpoint has no %1Declaration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The replication checkpoint&apos;s %1Columns, Fields and FieldTypes differ in number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table %1 was changed (the rows at %2) and is no longer on the server: the replication into %3 stops before the change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The column %1 of %2, which goes to the field %3, was dropped or renamed (the rows at %4): the run stops before the change. Take the column out of the session&apos;s field map and run with resnapshot=1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The column %1 of %2 (field %3) changed its type from %4 to %5 (the rows at %6): its documents would change their types, so the run stops before the change. Run with resnapshot=1 to copy the table anew</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table %1 has the new column(s) %2 (the rows at %3), and the session&apos;s NewColumns is Stop: the run stops before the change. Set NewColumns=Add (a field of the column&apos;s name) or NewColumns=Ignore and run again: it continues from here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new column(s) %1 of %2 (the rows at %3) are no longer on the server: the run stops before the change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new column %1 of %2 (the rows at %3) cannot get a field of its name: the field list %4. The run stops before the change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log&apos;s rows of %1 at %2 have no column %3, which goes to the field %4: the table changed in a way the run cannot follow; it stops before these rows. Run with resnapshot=1 to copy the table anew</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log has rows of %1 at %2 that no table map the run read describes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table %1 was dropped (%2 at %3): the replication into %4 stops before it. Its documents stay as they were; to replicate the table again once it is back, run with resnapshot=1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table %1 was renamed (%2 at %3): the replication into %4 stops before it. Point the session at the table&apos;s new name and run with resnapshot=1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table %1 was changed (%2 at %3) and is no longer on the server: the replication into %4 stops before the change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The column %1 of %2, which goes to the field %3, was dropped or renamed (%4 at %5): the run stops before the change. Take the column out of the session&apos;s field map and run with resnapshot=1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The column %1 of %2 (field %3) changed its type from %4 to %5 (%6 at %7): its documents would change their types, so the run stops before the change. Run with resnapshot=1 to copy the table anew</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table %1 has the new column(s) %2 (%3 at %4), and the session&apos;s NewColumns is Stop: the run stops before the change. Set NewColumns=Add (a field of the column&apos;s name) or NewColumns=Ignore and run again: it continues from here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new column(s) %1 of %2 (%3 at %4) are no longer on the server: the run stops before the change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new column %1 of %2 (%3 at %4) cannot get a field of its name: the field list %5. The run stops before the change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table %1 was changed (%2) and is no longer on the server: the replication into %3 stops before the change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The column %1 of %2, which goes to the field %3, was dropped or renamed (%4): the run stops before the change. Take the column out of the session&apos;s field map and run with resnapshot=1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The column %1 of %2 (field %3) changed its type from %4 to %5 (%6): its documents would change their types, so the run stops before the change. Run with resnapshot=1 to copy the table anew</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table %1 has the new column(s) %2 (%3), and the session&apos;s NewColumns is Stop: the run stops before the change. Set NewColumns=Add (a field of the column&apos;s name) or NewColumns=Ignore and run again: it continues from here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new column(s) %1 of %2 (%3) are no longer on the server: the run stops before the change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new column %1 of %2 (%3) cannot get a field of its name: the field list %4. The run stops before the change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (GTID %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The key NewColumns has the value &quot;%1&quot; in %2; it must be Add, Ignore or Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1. The changes since the checkpoint are gone from the server, so the collections cannot be kept in step from there: run with resnapshot=1 to copy the tables anew (keep the server&apos;s binary logs longer than the run may be stopped: expire_logs_days, binlog_expire_logs_seconds)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The session&apos;s tables cannot be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The session&apos;s tables as they stand now do not fit it (%1): the run continues from its checkpoint with what that keeps of them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>resnapshot=1: the tables are copied anew; the checkpoint of an earlier run is cleared</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The session&apos;s tables cannot be read, and no checkpoint of them is kept: nothing can be copied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A %1 session cannot replicate: only a table, or tables into collections, are kept in step from the binary log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The session&apos;s items are no tables into collections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The session&apos;s Load Type is %1, not Replicate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table %1 embeds rows of other tables, whose changes are not followed: remove the embeddings to replicate it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Two tables of the session go into the collection %1: a replicated collection follows one table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table %1 has no description of its columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The field map of %1 names %2 fields for its %3 columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The key of %1 (%2) must go to _id, since a change finds its document by its key; the field map sends no column to _id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The key of %1 (%2) must go to _id, since a change finds its document by its key; the field map sends %3 to _id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table(s) %1 have no primary key or unique key of non-null columns: the run could not tell which document a change of their rows is for, so they cannot be replicated; give each such a key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The session names no table to replicate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2): run with resnapshot=1 to copy the tables anew</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (tarvelox_replication, _id %2): run with resnapshot=1 to copy the tables anew</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The replication continues from its checkpoint %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The replication continues from its checkpoint %1 (tarvelox_replication of the target database)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The checkpoint is of the tables %1, the session replicates %2: run with resnapshot=1 to copy the tables anew as the session now says</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The collections were built with DecimalAs=%1 and BinaryAs=%2, the session now says %3 and %4: run with resnapshot=1 to copy the tables anew as the session now says</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The session&apos;s field map of %1 is not the one its collection %2 was built with (%3 to %4): run with resnapshot=1 to copy the tables anew as the session now says</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The source&apos;s server_id is no number: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snapshot at the binary log&apos;s place %1: the tables are copied as they were there, then their changes from there on are applied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snapshot at the binary log&apos;s place %1 (GTID %2): the tables are copied as they were there, then their changes from there on are applied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The session&apos;s destination is no collection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped during the snapshot: the collections stay as they were; the next start takes the snapshot anew</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The snapshot did not complete (see above): the collections that did not complete stay as they were, and the next start takes the snapshot anew</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replication at %1: %2 events/s, %3 changes/s, lag unknown; applied %4 = inserts %5 + updates %6 + deletes %7</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replication at %1: %2 events/s, %3 changes/s, lag %4 s; applied %5 = inserts %6 + updates %7 + deletes %8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The checkpoint %1 is of the server with id %2, the source is the server with id %3, and it names no GTID position to find the place in this server&apos;s log by: run with resnapshot=1 to copy the tables anew</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The checkpoint is of the server with id %1; the source is the server with id %2: the stream continues after the GTID position %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log could not be opened at %1 (%2): trying again in %3 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>until=caughtup: the run ends once the changes up to %1 (the log&apos;s end as the stream opened) are applied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The changes could not be applied to the collections (%1): the next start continues from the checkpoint %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The binary log&apos;s stream broke (%1): it opens again at %2 in %3 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (the checkpoint stays at %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caught up: every change up to %1 is applied; the run ends (until=caughtup)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped at the checkpoint %1: the next start continues from there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key LoadType has the value &quot;%1&quot;, but the field map (FieldsMaps) of the table(s) %2 sends no column to the field _id: a replication run replaces and deletes documents by their _id; map a column to _id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key LoadType has the value &quot;%1&quot;, but no column of the item &quot;%2&quot; goes to the field _id (DestFields &quot;%3&quot;): a replication run replaces and deletes documents by their _id; map a column to _id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key NewColumns has the value &quot;%1&quot;; it must be Add, Ignore or Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key LoadType has the value &quot;%1&quot;, but the session reads a query: only tables are replicated, along their keys, from the binary log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key LoadType has the value &quot;%1&quot;, but the session puts several tables into one collection: replicate them into a collection each (tables into collections)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key LoadType has the value &quot;%1&quot;, but the key %2 has the value &quot;%3&quot;: a replication run reads every row once and then follows the binary log; remove the key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key LoadType has the value &quot;%1&quot;, but the key Verify has the value &quot;1&quot;: a replication run&apos;s collections follow their tables, so there is no finished copy to check; remove the key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key LoadType has the value &quot;%1&quot;, but the key Embeddings of [%2] has the value &quot;%3&quot;: changes to embedded tables are not followed; remove the embeddings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The value %1 of %2 cannot be kept in the checkpoint: it has blanks around it or a line break</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writer %1 of at most %2 (automatic) could not log on to MongoDB: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows written by %1 writer (automatic, at most %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows written by %1 writer (the session&apos;s Writers)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows written by %1 writers (automatic, at most %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows written by %1 writers (the session&apos;s Writers)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1; the run goes on with %2 writer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1; the run goes on with %2 writers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writer %1 of at most %2 opened at row %3: reading waited for the writers %4 % of the time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>count query error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writer %1 of at most %2 opened at row %3: writing took the converter %4 % of the time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2 / about %3 %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TEmbeddedRows: row %1 has %2 key values for a key of %3 columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows back on the leader at row %1: converting and writing took %2 % of the time, reading waited for the writers %3 %</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFieldMapView</name>
    <message>
        <source>Field #%1 names &quot;%2&quot; twice (&quot;/&quot; becomes &quot;_&quot;): one of its values would be lost.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Field #%1 &quot;%2&quot; holds a value, but &quot;%3&quot; needs it as its document: please change one of them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Field #%1 &quot;%2&quot; has an empty part: a dot at its start or end, or two side by side.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Field #%1 &quot;%2&quot; has the part &quot;%3&quot;, which starts with &quot;$&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>please select table fields.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>please config field #%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>field #%1 should not same as field #%2 please change it.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFileNameEdit</name>
    <message>
        <source>Choose a file</source>
        <extracomment>The browse button beside a file name field, e.g. &quot;Choose Log File&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>THelpWindow</name>
    <message>
        <source>Tarvelox Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back (Alt+Left)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forward (Alt+Right)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help topics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logging on to MySQL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logging on to MongoDB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The main window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The four convert kinds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sessions and the command line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scheduled jobs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How values are typed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 - Tarvelox Help</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>THostKeyBridge</name>
    <message>
        <source>Unknown SSH Host Key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server: %1:%2
Key type: %3

Accept Once trusts the key for this connection only; Accept and Remember stores it, so that it is not asked about again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accept &amp;Once</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accept and &amp;Remember</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TIndexesModel</name>
    <message>
        <source>Index Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index Type</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TItemMapController</name>
    <message>
        <source>The table was not converted: the output of the convert page says why.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not every row was converted (rows failed, or the run was stopped).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every row was converted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You need choice a destination item before config fields.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Type Upsert replaces each document by its _id, but no column of these tables goes to the field _id: %1. Map a column to _id with Fields..., or choose another Load Type.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n rows, %1 failed, %2</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>please config dest collection #%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>please select collections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>please config collection #%1 %2 fields</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>please config collection #%1 %2 field #%3 %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every row was converted, but the check found the collection differing from the table: the output of the convert page shows the first differences.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every row was converted, but the check could not be made or was stopped: the output of the convert page says why.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TItemMapDlg</name>
    <message>
        <source>&amp;Tables and their collections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tables and their collections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;...&quot; shows a table&apos;s data; a collection is chosen from the list, &quot;To Be Created&quot; makes one named after the table; Fields maps the columns into an existing collection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select N&amp;one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Embed into the selected table&apos;s documents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Embedded tables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tick a table to embed its rows into each document of the selected table; untick it among the tables above to keep it only inside the documents that embed it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Fields...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chooses the columns of the selected embedded table and the field each becomes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fields of the embedded table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Join by &amp;Hand...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Embeds a table that no foreign key joins to the selected one, over columns you name</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TItemMapModel</name>
    <message>
        <source>Map the fields of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fields...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source Item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Destination Item</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fields</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TLogViewerForm</name>
    <message>
        <source>Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n lines</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TLogonBatchFileCreateDlg</name>
    <message>
        <source>Create Batch File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source DB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target DB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Session File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The session the script runs; the logons above are written into it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Session File browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Log File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each run appends its progress and outcome to this file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log File browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Batch File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The shell script that runs the session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Batch File browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read the &amp;passwords from environment variables when the script runs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The session file then holds env:TARVELOX_MYSQL_PASSWORD and env:TARVELOX_MONGO_PASSWORD instead of the scrambled passwords; set both variables where the script runs (for example in the crontab)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Passwords from environment variables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create &amp;&amp; Schedule &amp;Task</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create the script, then make a scheduled task that runs it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log files (*.log);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Batch File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shell scripts (*.sh);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (Source DB)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (Target DB)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File %1 Created.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File %1 Created.
No program on this desktop opens it: run it from a terminal or schedule it as a task.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Session File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sessions (*.uld *.ulq *.uls *.ula);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TLogonStatus</name>
    <message>
        <source>Test Connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logon - Tarvelox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Successful!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot Connect.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Connected.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMDIPager</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Form create error, please send mail to %1!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System Error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Tarvelox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Databases</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source DB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Schema</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source tables and views</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target MongoDB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target collections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open &amp;Session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Main Tool Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Logon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log on to the source and the target</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log&amp;off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log off from both servers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TableToCollection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert one table into one collection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query To Collection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert the rows of a query into one collection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tables To Collections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert several tables into as many collections</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tables To 1 Collection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert several similar tables into one collection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Table To Collection Session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a table-to-collection session file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query To Collection Session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a query-to-collection session file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tables To Collections Session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a tables-to-collections session file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Similar Tables To 1 Collection Session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a similar-tables session file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source DB Sql Query</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a SQL window on the source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mongo Query</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a query window on MongoDB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Sql File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a SQL file in a new SQL window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create &amp;Batch File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a shell script that runs a session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Tarvelox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View Table Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the selected table&apos;s data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the selected collection&apos;s documents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Database &amp;Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Versions of both servers and of the system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Scheduled Tasks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scheduled jobs of this program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arrange</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the windows as tabs again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cascade</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cascade the windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close the active window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+F4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimize All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimize every window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tile Horizontally</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows one above another</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tile Vertically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows side by side</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Content</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show &amp;Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The program&apos;s log of this run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Exception File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the file of recorded errors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Homepage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the Tarvelox home page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Support Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write to Tarvelox support</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Tarvelox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sql Query</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Session File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Task</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source %1:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (Source)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mongo (Target)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarvelox -- Source %1: %2  Target Mongo: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoDB: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start a conversion or open a query window: Select Task on the tool bar, or the File menu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log on to a MySQL source and a MongoDB target to begin: Database &gt; Logon.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not logged on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tarvelox -- Not Logged On</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This program was started without its batch-file creator: no batch file can be made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No program on this desktop opens %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No error has been recorded: %1 does not exist yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select a %1 table or view.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sql File (*.sql)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select a collection.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert Table To Collection Session File (*.uld)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert Qeury To Collection Session File (*.ulq)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert Tables To Collections Session File (*.ula)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert Similar Tables To 1 Collection Session File (*.uls)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MongoDB: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMapFieldsDlg</name>
    <message>
        <source>Map Fields</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fields Map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select N&amp;one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source Field</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Destination Field</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NULLIF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fields of &amp;table %1 in collection %2:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMongoCollectionDestController</name>
    <message>
        <source>Input collection name</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMongoCollectionFieldMapController</name>
    <message>
        <source>Key: %1 → _id</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMongoCollectionFieldMapView</name>
    <message>
        <source>Include</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Collection Field</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date/Number Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NULLIF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Type Upsert replaces each document by its _id, but no column of the collection %1 goes to the field _id. Map a column to _id, or choose another Load Type.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMongoCollectionsContainController</name>
    <message>
        <source>Collection</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMongoLogonForm</name>
    <message>
        <source>&amp;Username</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ser&amp;ver</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>localhost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P&amp;ort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Authentication Database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the logon database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use &amp;TLS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CA &amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the system&apos;s certificate authorities</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the CA certificate file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allo&amp;w invalid certificates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Recent Databases</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please input Server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CA File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Certificates (*.pem *.crt *.cer);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMongoObjectView</name>
    <message>
        <source>View Collection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drop Collection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select a collection.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drop collection %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Collections</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMongoQueryForm</name>
    <message>
        <source>Query</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The query text: F8 or F5 runs the selection, or the whole text when nothing is selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query Tool Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Sql File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Sql</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Word Wrap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Execute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop Execute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop Fetch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load More</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load the next documents of the open cursor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mongo Query File (*.mq);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Relaxed Extended JSON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Canonical Extended JSON</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Results as</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How the next run shows its results: relaxed Extended JSON writes numbers plainly, canonical names every number&apos;s type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled: nothing was sent to the server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drop collection %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load More failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped: the rest was not read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Running ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading more ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Mongo Query File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Mongo Query File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mongo Query File &quot;%1&quot; Saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>First %n records in %1 seconds. </source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n records in %1 seconds. </source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>More documents may follow: Load More reads the next %n.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TMysqlLogonForm</name>
    <message>
        <source>MySQL logon settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MySQL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Username</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MySQL &amp;Host Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>localhost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P&amp;ort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use U&amp;nicode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SSH</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use SSH &amp;Tunneling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SSH &amp;Host Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SSH P&amp;ort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;User name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Private &amp;Key File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none: log on with the password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the private key file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P&amp;assphrase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>of the key file, if it has one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source &amp;Time Zone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none: DATETIME values are taken as UTC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The zone DATETIME and DATE values were written in, e.g. Europe/Berlin or +02:00</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TIMESTAMP values are always read as the instants they hold. DATETIME and DATE values are wall-clock times: name the zone they were written in (an IANA name such as Europe/Berlin, or an offset such as +02:00) to store them as the instants they stand for.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Recent Databases</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please input SSH Host Address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please input SSH Username.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please input SSH Password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Private Key File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TNewTaskWizard</name>
    <message>
        <source>New Scheduled Task</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Task &amp;name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A name that tells this task from the others in the list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Program to run:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The command cron runs with /bin/sh, such as a script made by Create Batch File. Write \% for a percent sign.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Schedule:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>At &amp;minute:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The minute past every hour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On d&amp;ays:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fri</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Friday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sun</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On &amp;day of month:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Months without this day are skipped, as cron does</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>At &amp;time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HH:mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cron e&amp;xpression:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Five fields: minute, hour, day of month, month, day of week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>*/15 8-18 * * mon-fri</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>minute (0-59), hour (0-23), day of month (1-31), month (1-12, jan-dec), day of week (0-7, sun-sat); each field takes *, lists 1,15, ranges 8-18 and steps */10</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next run:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Scheduled Task</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the Program to Run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Session:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What the session the program runs does: its load type, and the column an incremental run reads new rows by</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TObjectTreeView</name>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh Object Tree</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TOpenQueryDlg</name>
    <message>
        <source>&amp;Query</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show &amp;Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max show 10 records in this grid</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TOpenTableDlg</name>
    <message>
        <source>&amp;Schema</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show &amp;Views</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max show 10 records in this grid</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TOutputAllDlg</name>
    <message>
        <source>All tables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Progress of all tables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current table</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TOutputDlg</name>
    <message>
        <source>Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save &amp;Session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close wizard and see import results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue the run that failed or was stopped after the last row the server answered for: the rows written stay, none is written twice and none is left out</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TQuerySourceController</name>
    <message>
        <source>Please input query.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TRecentConnections</name>
    <message>
        <source>The recent connection &quot;%1&quot; cannot be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TReplaceCheck</name>
    <message>
        <source>Load Type: Replace (the collection&apos;s documents are replaced by the rows of the run)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Type: Append (the rows of the run are added to the collection&apos;s documents)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace removes the documents of these collections and loads the rows of this run in their place:
%1
Run it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Type: Upsert (each row replaces the collection&apos;s document with its _id, or is added where there is none)</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>The collection &quot;%1&quot; holds %n documents. Replace removes them and loads the rows of this run in their place. Run it?</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&quot;%1&quot;: %n documents</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Load Type: Replicate (continuous: the tables are copied, then every insert, update and delete of the source&apos;s binary log is applied until the run is stopped)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TReplicationLoadTypeController</name>
    <message>
        <source>Replicate (continuous)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TReplicationPanel</name>
    <message>
        <source>Replication</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replication state</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replication lag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replication position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inserts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inserts applied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updates applied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deletes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deletes applied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last replication error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop Re&amp;plication</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop replication</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ends the replication after the batch it applies, with its checkpoint stored: the next run continues from there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>idle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>starting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>snapshot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>streaming</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stopping</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ended</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>snapshot of %1: %2 of %3 rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>snapshot of %1: %2 rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (GTID %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>snapshot of %1: %2 of about %3 rows</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TReplicationRunController</name>
    <message>
        <source>Replicating...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The session cannot replicate: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DATETIME and DATE values are read as written in the zone %1 (the session&apos;s [SourceDB] SourceTimeZone; the logon names none)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TSchemaChoiceController</name>
    <message>
        <source>Please select items.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 ticked</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TSelectSourceDBSchemaDlg</name>
    <message>
        <source>&amp;Schema</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show &amp;Views</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Filter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Part of a table&apos;s name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows only the tables whose name holds this text; Select All and Select None act on the tables shown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Space or a click ticks a table; with several rows selected (Shift or Ctrl and click) a tick applies to all of them, and Shift with a tick ticks the rows from the one ticked before</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select N&amp;one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tables ticked</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TSessionSaveDlg</name>
    <message>
        <source>Save Session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Session File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A name without a folder is saved in the folder Tarvelox of your documents folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>B&amp;rowse...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save &amp;&amp; Make &amp;Batch File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the session, then make a script that runs it unattended</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Session File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TSetMongoCollectionDlg</name>
    <message>
        <source>&amp;Collection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Load Type </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Decimals As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How DECIMAL and NUMERIC columns are stored: auto keeps up to 15 digits as double and wider ones as Decimal128</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>auto: up to 15 digits as double, wider as Decimal128; double: every such column as double; decimal128: every such column as Decimal128</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Binary As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>auto: BLOBs and BIT(n) as binary data, BINARY and VARBINARY as hexadecimal text; hex: every binary column as hexadecimal text; binary: every binary column as binary data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Columns &amp;Map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Columns Map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select N&amp;one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maps the source table&apos;s primary key to _id: one column to _id, several to the fields of an _id document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Map the primary key to _id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Embed: rows of other tables in each document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Embedded tables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tick a table to embed its rows: as an array of sub-documents (the rows that refer to this row) or as a sub-document (the row this row refers to)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Fields...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chooses the columns of the selected embedded table and the field each becomes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fields of the embedded table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Join by &amp;Hand...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Embeds a table that no foreign key joins to this one, over columns you name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Writers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connections that write batches at once; 1 writes over one connection; Automatic opens a second and more while the writers hold the run back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TSimpleSummaryDlg</name>
    <message>
        <source>S&amp;ummary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert &amp;Rows </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows to convert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;kip Rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Errors to allow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Log File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Row order notice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incremental column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A column whose values only grow (an update time, an auto-increment id): each run reads only the rows from the last successful run&apos;s mark on. Needs the load type Upsert.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create &amp;indexes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create indexes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Once a table is loaded, its primary key, unique and other indexes become indexes of the collection, on the fields its columns went to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First &amp;documents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reads the first rows and shows them as the run will write them, with the rows it would reject; nothing is written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First documents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incre&amp;mental column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Verify after the run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify after the run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Once a table is loaded, the source&apos;s rows are counted and read again and held against the documents: the counts, and the fields of a sample of 1,000 rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No indexes are created: the rows of a query come from no one table whose indexes could be carried over. The collection keeps the unique index on _id that every collection has.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Indexes notice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load T&amp;ype</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One run, as the target page&apos;s load type says, or Replicate (continuous): the tables are copied, then every insert, update and delete of the source&apos;s binary log follows until the run is stopped</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TSourceDataGridMapper</name>
    <message>
        <source>empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TSourceItemsController</name>
    <message>
        <source>Clear the filter</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TSqlForm</name>
    <message>
        <source>Query</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SQL text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Messages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Sql File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Sql</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Execute (F8, F5)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Execute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop Execute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop Fetch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Word Wrap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy From Grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste To Grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the grid&apos;s font</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Prior record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Post edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete record?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sql file (*.sql)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sql File &quot;%1&quot; Saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter value for &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Executing...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Executing... %1 Affected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 record(s)  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 second(s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  (stopped)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Affected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 seconds. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped by the user.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading every row ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The grid has changes that were not posted. Discard them?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) posted.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n bytes</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n characters</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TSqlMessageForm</name>
    <message>
        <source>Sql Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SQL statements</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TStartTaskDlg</name>
    <message>
        <source>Start a task - Tarvelox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wizard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;a href=&quot;#&quot;&gt;Convert From Table&lt;/a&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;a href=&quot;#&quot;&gt;Convert From Query&lt;/a&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;a href=&quot;#&quot;&gt;Convert All Tables&lt;/a&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;a href=&quot;#&quot;&gt;Convert Similar Tables&lt;/a&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Saved Session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recently used sessions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Do not show on start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New conversion: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a session: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recent sessions: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TTabRenameDlg</name>
    <message>
        <source>Rename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New name:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TTableListModel</name>
    <message>
        <source>The server&apos;s estimate; the run counts the rows it converts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows (approx.)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TTableSourceController</name>
    <message>
        <source>Source DB Schema: &quot;%1&quot; not exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source DB Table: &quot;%1&quot; not exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>choice or input schema name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>choice or input table name</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TTaskListForm</name>
    <message>
        <source>Scheduled Tasks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Tasks of this program in the crontab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scheduled tasks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schedule a new task</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change the selected task</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Run Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start the selected task now, as cron would</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected task from the crontab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re&amp;fresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read the crontab again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Tasks of this program in the crontab of %1:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 task, read at %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n tasks, read at %1.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>The crontab could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Started &quot;%1&quot; at %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; did not start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the scheduled task &quot;%1&quot;?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TTextViewerForm</name>
    <message>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TViewDataForm</name>
    <message>
        <source>View Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Navigator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>|&lt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Prior record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next record (reads further records at the end)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last record read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&gt;|</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n Records</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TWizardDlg</name>
    <message>
        <source>Wizard Dlg</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Steps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
