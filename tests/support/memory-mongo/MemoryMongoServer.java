// A MongoDB server that keeps its collections in memory, for the tests whose work is updates
// and deletes by _id: FerretDB 1.24 slows down with a collection's size there (on SQLite and
// on PostgreSQL alike), this one does not. It has no users: logons go without authentication.
//   java -cp <class path> MemoryMongoServer <port>
import de.bwaldvogel.mongo.MongoServer;
import de.bwaldvogel.mongo.backend.memory.MemoryBackend;

public final class MemoryMongoServer {
    private MemoryMongoServer() {}

    public static void main(String[] arguments) throws InterruptedException {
        if (arguments.length != 1) {
            System.err.println("usage: MemoryMongoServer <port>");
            System.exit(2);
        }
        final MongoServer server = new MongoServer(new MemoryBackend());
        server.bind("127.0.0.1", Integer.parseInt(arguments[0]));
        Runtime.getRuntime().addShutdownHook(new Thread(server::shutdownNow));
        System.out.println("MemoryMongoServer: listening on 127.0.0.1:" + arguments[0]);
        Thread.currentThread().join();
    }
}
