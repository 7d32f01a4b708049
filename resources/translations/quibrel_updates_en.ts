<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Updates</name>
    <message>
        <source>Checking for updates…</source>
        <translation>Checking for updates…</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>Update available</translation>
    </message>
    <message>
        <source>Downloading update…</source>
        <translation>Downloading update…</translation>
    </message>
    <message>
        <source>Preparing update…</source>
        <translation>Preparing update…</translation>
    </message>
    <message>
        <source>Ready to restart</source>
        <translation>Ready to restart</translation>
    </message>
    <message>
        <source>Waiting for your current task to finish…</source>
        <translation>Waiting for your current task to finish…</translation>
    </message>
    <message>
        <source>Restarting Quibrel…</source>
        <translation>Restarting Quibrel…</translation>
    </message>
    <message>
        <source>You&apos;re up to date</source>
        <translation>You&apos;re up to date</translation>
    </message>
    <message>
        <source>Could not update. Try again.</source>
        <translation>Could not update. Try again.</translation>
    </message>
    <message>
        <source>View update</source>
        <translation>View update</translation>
    </message>
    <message>
        <source>Retry update</source>
        <translation>Retry update</translation>
    </message>
    <message>
        <source>Restart to update</source>
        <translation>Restart to update</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Update now</translation>
    </message>
    <message>
        <source>Finish your recording or translation first.</source>
        <translation>Finish your recording or translation first.</translation>
    </message>
    <message>
        <source>Software updates are not set up in this build.</source>
        <translation>Software updates are not set up in this build.</translation>
    </message>
    <message>
        <source>No update is available.</source>
        <translation>No update is available.</translation>
    </message>
    <message>
        <source>Could not reach the update server.</source>
        <translation>Could not reach the update server.</translation>
    </message>
    <message>
        <source>The update information could not be read.</source>
        <translation>The update information could not be read.</translation>
    </message>
    <message>
        <source>The update could not be downloaded.</source>
        <translation>The update could not be downloaded.</translation>
    </message>
    <message>
        <source>The downloaded update is damaged or not genuine.</source>
        <translation>The downloaded update is damaged or not genuine.</translation>
    </message>
    <message>
        <source>The update could not be unpacked.</source>
        <translation>The update could not be unpacked.</translation>
    </message>
    <message>
        <source>The update could not be installed.</source>
        <translation>The update could not be installed.</translation>
    </message>
    <message>
        <source>Quibrel %1 needs a newer system.</source>
        <translation>Quibrel %1 needs a newer system.</translation>
    </message>
</context>
</TS>
